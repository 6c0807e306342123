#include "Gui/Computations/PreviewForm.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include "Gui/Shell/Graphicsutils.h"

namespace Gui {

TPreview::TPreview(QWidget *owner) : QDialog(owner)
{
    setObjectName("Preview");
    setWindowTitle("Print Preview");
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Image = new QLabel(this);
    Image->setObjectName("Image");
    Image->setAlignment(Qt::AlignCenter);
    layout->addWidget(Image, 0, Qt::AlignCenter);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        resize(screen->size());
    // Placed at the size the page gives it, in the middle of the screen.
    CentreWhenShown(this);
}

TPreview::~TPreview() = default;

void TPreview::SetPicture(const QImage &page)
{
    m_picture = page.convertToFormat(QImage::Format_RGB32);
    Image->setPixmap(QPixmap::fromImage(m_picture));
    FitToPicture();
}

void TPreview::FitToPicture()
{
    const int width = m_picture.width();
    const int height = m_picture.height();
    if (width <= 0 || height <= 0)
        return;
    resize(static_cast<int>(width / 0.85), static_cast<int>(height / 0.85));
    Image->setFixedSize(width, height);
}

void TPreview::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TPreview::closeEvent(QCloseEvent *event)
{
    FormClose();
    QDialog::closeEvent(event);
}

void TPreview::FormShow()
{
    const int width = m_picture.width();
    const int height = m_picture.height();
    if (width <= 0 || height <= 0)
        return;
    FitToPicture();
    // The shadow lies on the page's own bottom and right edges, starting 3 pixels in from the
    // corners; the corners take the window's colour.
    QPainter painter(&m_picture);
    painter.setPen(QPen(Qt::black, 2));
    painter.drawLine(3, height - 1, width, height - 1);
    painter.drawLine(width - 1, 3, width - 1, height);
    painter.setPen(QPen(palette().color(QPalette::Window), 2));
    painter.drawLine(-1, height - 1, 3, height - 1);
    painter.drawLine(width - 1, -1, width - 1, 3);
    painter.end();
    Image->setPixmap(QPixmap::fromImage(m_picture));
}

void TPreview::FormClose()
{
    // WA_DeleteOnClose releases the window once it is closed.
}

} // namespace Gui
