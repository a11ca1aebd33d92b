/*
 * Builds a fixed-size dialog from hand-placed child widgets and fits it to its surroundings each
 * time it is shown. The constructor creates every widget once, parented to the dialog, which
 * therefore deletes them. The picture label gets only its geometry there. Its pixmap, like the
 * window's position, waits for the show event, when screen density and the main window's place can
 * be read.
 */
#include "app/about_form.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <algorithm>

#include "app/common/pictures.h"
#include "platform/version.h"

namespace quillbox::app {
namespace {

constexpr const char* kNotice = "Made by the Quillbox L developers";

// One paragraph per line; the box wraps them.
constexpr const char* kDisclaimer =
    "Disclaimer: Quillbox L encrypts your text and files under the password you give it. "
    "Nobody can recover a forgotten password, and a container opened with a wrong password "
    "yields only meaningless bytes. Keep copies of what you cannot afford to lose, and keep "
    "your password somewhere safe.\n"
    "Warranty: This program is provided as it is, without warranty of any kind, express or "
    "implied, including fitness for a particular purpose. You use it at your own risk; its "
    "makers are not liable for any loss of data or other damage that comes from using it.";

// Sizes the label to its text in the font it has now, so a caller that changes the font afterwards
// must call adjustSize again.
QLabel* PlacedLabel(QWidget* parent, const char* name, const QString& text, int left, int top) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->adjustSize();
  label->move(left, top);
  return label;
}

}  // namespace

TAboutForm::TAboutForm(QWidget* mainForm) : QDialog(mainForm) {
  setObjectName("AboutForm");
  setWindowTitle("About Quillbox L");
  // Comes before the children are placed because the notice line below takes its width from
  // width(), which is 320 from here on.
  setFixedSize(320, 415);
  setModal(false);

  Label1 = PlacedLabel(this, "Label1", QString("Quillbox L v") + platform::kVersion, 112, 8);
  QFont bold = Label1->font();
  bold.setBold(true);
  Label1->setFont(bold);
  // Bold text runs wider than the text PlacedLabel measured; without a second fit the end of the
  // version could be cut off.
  Label1->adjustSize();
  Label2 = PlacedLabel(this, "Label2", "Compatible with Quillbox V4.02 Windows", 48, 40);

  Image1 = new QLabel(this);
  Image1->setObjectName("Image1");
  Image1->setGeometry(119, 92, 71, 67);
  Image1->setScaledContents(true);

  Label3 = new QLabel(kNotice, this);
  Label3->setObjectName("Label3");
  Label3->setAlignment(Qt::AlignCenter);
  // Spans the whole window, so the centred alignment puts the text in the middle whatever its
  // length.
  Label3->setGeometry(0, 176, width(), 24);

  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName("Memo1");
  Memo1->setGeometry(32, 215, 264, 145);
  Memo1->setPlainText(kDisclaimer);
  Memo1->setReadOnly(true);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Memo1->setAccessibleName("Disclaimer and warranty");
  Memo1->setAccessibleDescription("The terms under which the program is provided");

  btnClose = new QPushButton("Close", this);
  btnClose->setObjectName("btnClose");
  btnClose->setGeometry(123, 376, 75, 25);
  btnClose->setAccessibleName("Close");
  btnClose->setAccessibleDescription("Close the About window");
  connect(btnClose, &QPushButton::clicked, this, &TAboutForm::btnCloseClick);
}

void TAboutForm::btnCloseClick() {
  close();
}

void TAboutForm::showEvent(QShowEvent* event) {
  // Drawn for the screen the window is on, so it stays sharp at any density.
  Image1->setPixmap(Emblem().pixmap(Image1->size(), devicePixelRatioF()));
  // Spontaneous show events come from the window system, for instance on restoring a minimized
  // window; skipping them keeps the place the user moved the dialog to.
  if (!event->spontaneous() && parentWidget() != nullptr) {
    const QRect over = parentWidget()->frameGeometry();
    QRect placed = frameGeometry();
    placed.moveCenter(over.center());
    // The title bar stays reachable when the main window sits high up.
    if (const QScreen* s = parentWidget()->screen(); s != nullptr) {
      // With the main window's centre at y = 150 and a frame 415 high, centring gives a top of
      // -57; on a screen whose available area starts at 0 it becomes 0.
      placed.moveTop(std::max(placed.top(), s->availableGeometry().top()));
    }
    move(placed.topLeft());
  }
  // Runs after move(), which marks the dialog as positioned, so QDialog does not apply its own
  // default placement.
  QDialog::showEvent(event);
}

}  // namespace quillbox::app
