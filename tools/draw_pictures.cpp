// Draws the window's own pictures: the button fallbacks used when the desktop's
// icon theme lacks a picture, the emblem of the About window and the program's
// icon. The PNG files it writes are committed in app/pictures/; run it again
// after changing a drawing:
//
//   quillbox_draw_pictures app/pictures
//
// Every picture is drawn on a 100 x 100 canvas and scaled, so one drawing
// serves every size (and the @2x variants for high-density screens).
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <cstdio>
#include <functional>

namespace {

using Drawing = std::function<void(QPainter&)>;

const QColor kInk(0x2b, 0x2f, 0x36);
const QColor kRed(0xd0, 0x2b, 0x2b);
const QColor kBlue(0x1f, 0x6f, 0xd1);
const QColor kPaper(0xfb, 0xfb, 0xf8);
const QColor kSteel(0x8a, 0x94, 0xa3);
const QColor kGold(0xe0, 0xa5, 0x1c);
const QColor kTeal(0x1d, 0x6b, 0x6f);

// Round caps and joins keep corners and open line ends blunt at any width. The stroke is centred
// on the path, so half of the width falls outside the coordinates given.
QPen Outline(const QColor& colour, qreal width) {
  return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// The round caps reach half the width beyond the box: a box from 18 to 82 with width 16 paints
// from 10 to 90, so leave that margin to the canvas edge.
void Cross(QPainter& p, QRectF box, qreal width) {
  p.setPen(QPen(kRed, width, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(box.topLeft(), box.bottomRight());
  p.drawLine(box.topRight(), box.bottomLeft());
}

// A sheet with its top right corner folded over.
void Page(QPainter& p) {
  QPainterPath sheet;
  sheet.moveTo(18, 6);
  sheet.lineTo(62, 6);
  sheet.lineTo(84, 28);
  sheet.lineTo(84, 94);
  sheet.lineTo(18, 94);
  sheet.closeSubpath();
  p.setPen(Outline(kInk, 5));
  p.setBrush(kPaper);
  p.drawPath(sheet);
  QPainterPath fold;
  fold.moveTo(62, 6);
  fold.lineTo(62, 28);
  fold.lineTo(84, 28);
  // An open path is filled as if it were closed, so a brush here would paint over the inner half
  // of the slanted edge drawn above.
  p.setBrush(Qt::NoBrush);
  p.drawPath(fold);
}

void Padlock(QPainter& p, bool open) {
  p.setPen(Outline(kSteel, 11));
  p.setBrush(Qt::NoBrush);
  QPainterPath shackle;
  // Closed, both legs end at y 48, behind the body. Open, the arc rises by 18 and the left leg
  // spans 30 to 16, ending clear of the body's top at 46, while the right leg still runs down to
  // 48.
  const qreal lift = open ? 18 : 0;
  shackle.moveTo(30, 48 - (open ? lift : 0));
  shackle.lineTo(30, 34 - lift);
  // Starts at the left end of the oval and sweeps clockwise over the top, as a negative angle does
  // in Qt, to end above the right leg.
  shackle.arcTo(QRectF(30, 12 - lift, 40, 44), 180, -180);
  shackle.lineTo(70, 48);
  p.drawPath(shackle);
  // Drawn after the shackle so that the body covers the ends of its legs.
  p.setPen(Outline(kInk, 4));
  p.setBrush(kGold);
  p.drawRoundedRect(QRectF(16, 46, 68, 48), 8, 8);
  p.setPen(Qt::NoPen);
  p.setBrush(kInk);
  p.drawEllipse(QPointF(50, 64), 7, 7);
  p.drawRect(QRectF(47, 64, 6, 18));
}

void DrawExit(QPainter& p) {
  Cross(p, QRectF(18, 18, 64, 64), 16);
}

void DrawNew(QPainter& p) {
  Page(p);
}

void DrawOpen(QPainter& p) {
  QPainterPath arrow;
  arrow.moveTo(14, 86);
  arrow.cubicTo(14, 40, 40, 22, 70, 26);
  p.setPen(QPen(kBlue, 13, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  p.drawPath(arrow);
  // The head covers the curve's round end at (70, 26), so the two blue shapes join without a seam.
  QPainterPath head;
  head.moveTo(94, 28);
  head.lineTo(62, 4);
  head.lineTo(62, 52);
  head.closeSubpath();
  p.setPen(Outline(kBlue, 4));
  p.setBrush(kBlue);
  p.drawPath(head);
}

void DrawSave(QPainter& p) {
  QPainterPath body;
  body.moveTo(10, 10);
  body.lineTo(78, 10);
  body.lineTo(90, 22);
  body.lineTo(90, 90);
  body.lineTo(10, 90);
  body.closeSubpath();
  p.setPen(Outline(kInk, 4));
  p.setBrush(kBlue);
  p.drawPath(body);
  p.setBrush(kSteel);
  p.drawRect(QRectF(28, 10, 40, 26));
  p.setBrush(kInk);
  p.drawRect(QRectF(54, 15, 8, 16));
  p.setBrush(kPaper);
  p.drawRect(QRectF(20, 52, 60, 38));
  p.setPen(Outline(kSteel, 4));
  p.drawLine(QPointF(28, 64), QPointF(72, 64));
  p.drawLine(QPointF(28, 76), QPointF(72, 76));
}

void DrawEncrypt(QPainter& p) {
  Padlock(p, false);
}

void DrawDecrypt(QPainter& p) {
  Padlock(p, true);
}

void DrawSecureDelete(QPainter& p) {
  Page(p);
  // With its caps the cross spans 29 to 73 across and 39 to 83 down, inside the sheet and below
  // the fold.
  Cross(p, QRectF(34, 44, 34, 34), 10);
}

void Eye(QPainter& p) {
  QPainterPath lids;
  lids.moveTo(6, 50);
  // A quadratic curve goes only halfway to its control point, so the lids peak at y 29 and 71,
  // just clear of the pupil's 34 to 66.
  lids.quadTo(50, 8, 94, 50);
  lids.quadTo(50, 92, 6, 50);
  p.setPen(Outline(kInk, 7));
  p.setBrush(kPaper);
  p.drawPath(lids);
  p.setPen(Qt::NoPen);
  p.setBrush(kInk);
  p.drawEllipse(QPointF(50, 50), 16, 16);
}

void DrawShowPassword(QPainter& p) {
  Eye(p);
}

void DrawHidePassword(QPainter& p) {
  Eye(p);
  // The wider paper stroke must come first: it leaves a light rim of 4.5 on each side of the ink,
  // without which the slash would merge with the pupil.
  p.setPen(QPen(kPaper, 16, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(16, 86), QPointF(84, 14));
  p.setPen(QPen(kInk, 7, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(16, 86), QPointF(84, 14));
}

// A closed box with a keyhole, and a quill resting across its lid.
void DrawEmblem(QPainter& p) {
  p.setPen(Outline(kInk, 3));
  p.setBrush(kTeal);
  p.drawRoundedRect(QRectF(10, 40, 80, 54), 7, 7);
  p.setBrush(kTeal.lighter(130));
  p.drawRoundedRect(QRectF(6, 32, 88, 16), 5, 5);
  p.setPen(Qt::NoPen);
  p.setBrush(kGold);
  p.drawEllipse(QPointF(50, 64), 8, 8);
  QPainterPath slot;
  slot.moveTo(46, 66);
  slot.lineTo(54, 66);
  slot.lineTo(57, 84);
  slot.lineTo(43, 84);
  slot.closeSubpath();
  p.drawPath(slot);
  QPainterPath vane;
  vane.moveTo(30, 40);
  // The control point at y -2 lies off the canvas, but the curve itself stays at about y 2 or
  // below.
  vane.cubicTo(46, 4, 80, -2, 96, 4);
  vane.cubicTo(90, 24, 60, 40, 34, 42);
  vane.closeSubpath();
  p.setPen(Outline(kInk, 2.5));
  p.setBrush(kPaper);
  p.drawPath(vane);
  // The shaft comes last so that it shows on top of the vane's fill.
  p.setPen(Outline(kInk, 3));
  p.drawLine(QPointF(22, 50), QPointF(92, 6));
}

struct Picture {
  const char* name;
  int width;
  int height;
  Drawing draw;
};

QImage Render(const Picture& picture, int scale) {
  QImage image(picture.width * scale, picture.height * scale, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds uninitialised pixels, so it is cleared before painting.
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // The square canvas is fitted to the shorter side and centred. The 71 x 67 emblem at scale 1
  // gets side 67, a shift of 2 pixels across and a factor of 0.67. The shift precedes the scaling
  // because it is in pixels.
  const qreal side = std::min(image.width(), image.height());
  p.translate((image.width() - side) / 2, (image.height() - side) / 2);
  p.scale(side / 100.0, side / 100.0);
  picture.draw(p);
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  // Must precede the application object, which picks its platform plugin when constructed; no
  // display is then needed.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
    return 2;
  }
  const QDir out(QString::fromLocal8Bit(argv[1]));
  const Picture pictures[] = {
      {"exit", 25, 25, DrawExit},
      {"new", 25, 25, DrawNew},
      {"open", 25, 25, DrawOpen},
      {"save", 25, 25, DrawSave},
      {"encrypt", 25, 25, DrawEncrypt},
      {"decrypt", 25, 25, DrawDecrypt},
      {"secure_delete", 26, 26, DrawSecureDelete},
      {"show_password", 16, 16, DrawShowPassword},
      {"hide_password", 16, 16, DrawHidePassword},
      {"emblem", 71, 67, DrawEmblem},
  };
  bool ok = true;
  for (const Picture& picture : pictures) {
    // The &= still calls save after an earlier failure, so one bad file does not stop the others
    // and only shows in the exit code.
    ok &= Render(picture, 1).save(out.filePath(QString(picture.name) + ".png"));
    ok &= Render(picture, 2).save(out.filePath(QString(picture.name) + "@2x.png"));
  }
  for (const int size : {48, 64, 128, 256}) {
    const Picture icon{"quillbox", size, size, DrawEmblem};
    ok &= Render(icon, 1).save(out.filePath(QString("quillbox-%1.png").arg(size)));
  }
  return ok ? 0 : 1;
}
