#pragma once

#include <QDialog>
#include <QStyle>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace vg::update {

// The look the three update dialogs share: a borderless framed panel centred on the main
// window, a picture on the left, the texts on the right, the buttons below them.
class OfferDialog : public QDialog {
    Q_OBJECT
public:
    OfferDialog(const char* objectName, QStyle::StandardPixmap picture, QWidget* parent);

protected:
    QLabel* addText(const QString& text, const char* objectName = nullptr);
    QPushButton* addButton(const char* objectName, const QString& text);
    QVBoxLayout* texts() const { return texts_; }
    QHBoxLayout* buttons() const { return buttons_; }
    void showEvent(QShowEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    QVBoxLayout* texts_;
    QHBoxLayout* buttons_;
};

} // namespace vg::update
