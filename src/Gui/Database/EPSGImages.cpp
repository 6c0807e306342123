#include "Gui/Database/EPSGImages.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QPainter>
#include <QPixmap>
#include <memory>

namespace Gui {

namespace {

// The pictures are drawn here rather than loaded: simple shapes in the program's colours.
enum class Shape { Cylinder, Arrow, Cross, Tick, Dot, Globe, Eraser };

QIcon Draw(Shape shape, int size, QColor colour)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    QPen pen(colour.darker(150), std::max(1.0, s / 12));
    painter.setPen(pen);
    painter.setBrush(colour);
    switch (shape) {
    case Shape::Cylinder:
        painter.drawRect(QRectF(s * 0.2, s * 0.25, s * 0.6, s * 0.55));
        painter.drawEllipse(QRectF(s * 0.2, s * 0.12, s * 0.6, s * 0.25));
        painter.drawEllipse(QRectF(s * 0.2, s * 0.68, s * 0.6, s * 0.25));
        break;
    case Shape::Arrow: {
        const QPointF points[] = {{s * 0.1, s * 0.4},  {s * 0.6, s * 0.4}, {s * 0.6, s * 0.2},
                                  {s * 0.95, s * 0.5}, {s * 0.6, s * 0.8}, {s * 0.6, s * 0.6},
                                  {s * 0.1, s * 0.6}};
        painter.drawPolygon(points, 7);
        break;
    }
    case Shape::Cross:
        pen.setWidthF(s / 6);
        pen.setColor(colour);
        painter.setPen(pen);
        painter.drawLine(QPointF(s * 0.2, s * 0.2), QPointF(s * 0.8, s * 0.8));
        painter.drawLine(QPointF(s * 0.8, s * 0.2), QPointF(s * 0.2, s * 0.8));
        break;
    case Shape::Tick:
        pen.setWidthF(s / 6);
        pen.setColor(colour);
        painter.setPen(pen);
        painter.drawLine(QPointF(s * 0.15, s * 0.55), QPointF(s * 0.4, s * 0.8));
        painter.drawLine(QPointF(s * 0.4, s * 0.8), QPointF(s * 0.85, s * 0.2));
        break;
    case Shape::Dot: painter.drawEllipse(QRectF(s * 0.3, s * 0.3, s * 0.4, s * 0.4)); break;
    case Shape::Globe:
        painter.drawEllipse(QRectF(s * 0.1, s * 0.1, s * 0.8, s * 0.8));
        painter.drawLine(QPointF(s * 0.1, s * 0.5), QPointF(s * 0.9, s * 0.5));
        painter.drawEllipse(QRectF(s * 0.35, s * 0.1, s * 0.3, s * 0.8));
        break;
    case Shape::Eraser: painter.drawRect(QRectF(s * 0.2, s * 0.35, s * 0.6, s * 0.3)); break;
    }
    return QIcon(pixmap);
}

std::unique_ptr<TEPSG_ImagesForm> &Holder()
{
    static std::unique_ptr<TEPSG_ImagesForm> holder;
    return holder;
}

} // namespace

TEPSG_ImagesForm::TEPSG_ImagesForm()
{
    ButtonsImageList_24 = {Draw(Shape::Globe, 24, QColor(70, 130, 180)),
                           Draw(Shape::Eraser, 24, QColor(230, 230, 230))};
    const QColor reference(70, 130, 180), user(60, 170, 80), working(230, 160, 40);
    for (int size : {96, 48, 16}) {
        QList<QIcon> list = {Draw(Shape::Cylinder, size, reference),
                             Draw(Shape::Cylinder, size, user),
                             Draw(Shape::Cylinder, size, working)};
        if (size == 96) {
            list.append(Draw(Shape::Arrow, size, QColor(90, 90, 90)));
            DBImageList_96 = list;
        } else if (size == 48) {
            list.append(Draw(Shape::Arrow, size, QColor(90, 90, 90)));
            DBImageList_48 = list;
        } else {
            DBImageList_16 = list;
        }
    }
    EntityImageList_16 = {Draw(Shape::Cross, 16, QColor(200, 40, 40))};
    IntegrityStatusImageList_16 = {Draw(Shape::Cross, 16, QColor(200, 40, 40)),
                                   Draw(Shape::Tick, 16, QColor(40, 150, 40)),
                                   Draw(Shape::Dot, 16, QColor(180, 180, 180))};
    StatusImageList = {Draw(Shape::Cross, 24, QColor(200, 40, 40)),
                       Draw(Shape::Tick, 24, QColor(40, 150, 40))};
}

void TEPSG_ImagesForm::ActivateImages()
{
    if (!Holder()) {
        Holder().reset(new TEPSG_ImagesForm());
        // The pictures go with the application, before the window system does.
        qAddPostRoutine([] { Holder().reset(); });
    }
}

TEPSG_ImagesForm &TEPSG_ImagesForm::Instance()
{
    ActivateImages();
    return *Holder();
}

void TEPSG_ImagesForm::SetButtonImage(QAbstractButton *button, int index)
{
    if (!button)
        return;
    const auto &list = Instance().ButtonsImageList_24;
    if (index >= 0 && index < list.size()) {
        button->setIcon(list[index]);
        button->setIconSize(QSize(24, 24));
    }
}

} // namespace Gui
