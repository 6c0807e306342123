// The print preview: one page picture, centred in a window a little larger than the page, with
// a shadow along the page's bottom and right edges. Modal; it frees itself when closed.
#pragma once

#include <QDialog>
#include <QImage>

class QLabel;

namespace Gui {

class TPreview : public QDialog {
    Q_OBJECT
public:
    explicit TPreview(QWidget *owner);
    ~TPreview() override;

    // The page to show (copied).
    void SetPicture(const QImage &page);
    const QImage &Picture() const { return m_picture; }

    QLabel *Image = nullptr;

public slots:
    void FormShow();
    void FormClose();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // The window a little larger than the page, the page at its own size in the middle.
    void FitToPicture();

    QImage m_picture;
};

} // namespace Gui
