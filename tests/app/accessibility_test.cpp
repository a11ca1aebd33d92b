// What the keyboard and assistive tools reach beyond what the accessibility
// walk (accessibility_walk.py) sees in the tree: the show/hide toggle of
// every password field, which takes no focus, answers its key.
#include <QToolButton>

#include "tests/app/window_fixture.h"

using namespace quillbox::app;
using namespace quillbox::app::testing;

class AccessibilityTest : public QObject {
  Q_OBJECT

 private slots:
  void showHideKeyTogglesTheShownField();
};

void AccessibilityTest::showHideKeyTogglesTheShownField() {
  Window w;
  const auto pressKey = [&](QWidget* field) {
    field->setFocus();
    QTest::keyClick(field, Qt::Key_H, Qt::ControlModifier | Qt::ShiftModifier);
  };
  // A button's key clicks it a moment later, as it shows the press.
  QLineEdit* field = w[pwEdit];
  pressKey(field);
  QTRY_COMPARE(field->echoMode(), QLineEdit::Normal);
  pressKey(field);
  QTRY_COMPARE(field->echoMode(), QLineEdit::Password);

  // Locked, the unlock field hears it, and the hidden main field does not.
  w.TypePassword("correct horse");
  w->Lock("a test");
  QLineEdit* unlock = w[edUnlockPassword];
  pressKey(unlock);
  QTRY_COMPARE(unlock->echoMode(), QLineEdit::Normal);
  QCOMPARE(field->echoMode(), QLineEdit::Password);
}

QTEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
