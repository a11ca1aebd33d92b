// The Encrypt / Decrypt tab: its buttons, the free part that invites drops,
// and the progress bar with Cancel that a batch shows.
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/batch/batch_part.h"
#include "app/batch/batch_services.h"
#include "app/common/control_setup.h"
#include "app/common/drop_target.h"

namespace quillbox::app {
namespace {

constexpr const char* kDropHint = "Drop files or folders here to encrypt or decrypt them";

}  // namespace

TBatchPart::TBatchPart(BatchServices& form, QObject* parent)
    : QObject(parent), form_(form), host_(form, *this) {
  setObjectName("BatchPart");
  BuildTab();
}

void TBatchPart::BuildTab() {
  TabSheetEncrypt = new QWidget;
  TabSheetEncrypt->setObjectName("TabSheetEncrypt");
  auto* encryptColumn = new QVBoxLayout(TabSheetEncrypt);
  encryptColumn->setContentsMargins(0, 0, 0, 0);
  encryptColumn->setSpacing(0);
  encryptColumn->addWidget(BuildButtons());
  // The free part of the tab says what a drop does, and lights up while
  // files are dragged over the tab.
  DropHint = new QLabel(kDropHint, TabSheetEncrypt);
  DropHint->setObjectName("DropHint");
  DropHint->setAlignment(Qt::AlignCenter);
  DropHint->setWordWrap(true);
  DropHint->setMinimumHeight(0);
  DropHint->setStyleSheet(
      "QLabel { color: palette(mid); margin: 0 8px 8px 8px; }"
      "QLabel[dragging=\"true\"] { color: palette(highlighted-text);"
      " background: palette(highlight); border-radius: 6px; }");
  encryptColumn->addWidget(DropHint, 1);
  encryptColumn->addLayout(BuildProgressRow());
  auto* encryptDrops = new TDropTarget(TabSheetEncrypt);
  encryptDrops->setObjectName("EncryptDrops");
  connect(encryptDrops, &TDropTarget::Entered, this, &TBatchPart::ShowDropHint);
  connect(encryptDrops, &TDropTarget::Left, this, [this] { ShowDropHint(0); });
  connect(encryptDrops, &TDropTarget::Dropped, this, [this](const QStringList& paths) {
    form_.Guard("Drop", [&] { FilesDropped(StdPaths(paths)); });
  });
}

// The buttons keep their places (8, 128 and 248 from the left, 8 from the
// top) in a row that the window cannot be made too narrow for.
QWidget* TBatchPart::BuildButtons() {
  auto* fileButtons = new QWidget(TabSheetEncrypt);
  fileButtons->setObjectName("fileButtons");
  auto* fileRow = new QHBoxLayout(fileButtons);
  fileRow->setContentsMargins(8, 8, 8, 8);
  fileRow->setSpacing(8);
  const QSize fileButton(112, 71);
  btnEncrypt = PictureButton(fileButtons, "btnEncrypt", "Encrypt\nFiles", PictureId::Encrypt,
                             fileButton, 25);
  btnDecryptFiles = PictureButton(fileButtons, "btnDecryptFiles", "Decrypt\nFiles",
                                  PictureId::Decrypt, fileButton, 25);
  btnSecureDelete = PictureButton(fileButtons, "btnSecureDelete", "Secure\nDelete",
                                  PictureId::SecureDelete, fileButton, 26);
  for (QPushButton* button : {btnEncrypt, btnDecryptFiles, btnSecureDelete}) {
    fileRow->addWidget(button, 0, Qt::AlignTop);
  }
  fileRow->addStretch(1);
  return fileButtons;
}

// The bar and Cancel, hidden until a batch runs.
QHBoxLayout* TBatchPart::BuildProgressRow() {
  auto* progressRow = new QHBoxLayout;
  progressRow->setContentsMargins(0, 0, 0, 0);
  progressRow->setSpacing(4);
  ProgressBar1 = new QProgressBar(TabSheetEncrypt);
  ProgressBar1->setObjectName("ProgressBar1");
  ProgressBar1->setFixedHeight(20);
  ProgressBar1->setRange(0, 100);
  ClearProgressBar();
  ProgressBar1->hide();
  progressRow->addWidget(ProgressBar1, 1);
  btnCancel = new QPushButton("Cancel", TabSheetEncrypt);
  btnCancel->setObjectName("btnCancel");
  btnCancel->setFixedHeight(20);
  btnCancel->hide();
  progressRow->addWidget(btnCancel);
  return progressRow;
}

void TBatchPart::ShowDropHint(int dragging) {
  DropHint->setProperty("dragging", dragging > 0);
  DropHint->setText(dragging == 0 ? QString(kDropHint)
                    : dragging == 1
                        ? QString("Drop to encrypt or decrypt this item")
                        : QString("Drop to encrypt or decrypt these %1 items").arg(dragging));
  // The style sheet picks its rule by the property only when polished anew.
  DropHint->style()->polish(DropHint);
}

void TBatchPart::FollowState(const WindowState& state) {
  TabSheetEncrypt->setAcceptDrops(DropsTaken(state));
  InviteDrops(DropsTaken(state));
  btnCancel->setVisible(RunShown(state));
  ProgressBar1->setVisible(RunShown(state));
}

void TBatchPart::InviteDrops(bool taken) {
  if (taken) {
    ShowDropHint(0);
  } else {
    DropHint->setText(QString());
  }
}

void TBatchPart::ShowProgress(std::int64_t done, std::int64_t total) {
  // Within a batch the container operations report on the file in hand; the
  // bar shows the whole batch.
  if (batch_) {
    MoveProgressBar(static_cast<std::int64_t>(batch_->Within(done, total)),
                    static_cast<std::int64_t>(batch_->Total()));
    return;
  }
  MoveProgressBar(done, total);
}

void TBatchPart::MoveProgressBar(std::int64_t done, std::int64_t total) {
  if (total == 0) total = 1;
  // Rounded to nearest, halves to the even neighbour (the default mode).
  const double position =
      std::nearbyint(static_cast<double>(done) / static_cast<double>(total) * 100.0);
  // The bar cannot hold a value outside its range; past its end it shows full.
  ProgressBar1->setTextVisible(true);
  ProgressBar1->setValue(static_cast<int>(std::clamp(position, 0.0, 100.0)));
}

void TBatchPart::ClearProgressBar() {
  ProgressBar1->setTextVisible(false);
  ProgressBar1->setValue(0);
}

}  // namespace quillbox::app
