#pragma once

#include <QDialog>
#include <QLineEdit>

class QLabel;
class QPushButton;

namespace vg::favourites {

// A line edit whose typed characters go through the OEM code page, as the original dialog's
// edit box did: a character without an equivalent there becomes what the code page makes of
// it.
class OemLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit OemLineEdit(QWidget* parent = nullptr);
    static QString throughOem(const QString& text);
};

// The three bookmark dialogs share one layout: heading, "Название закладки:", the name box,
// the confirm button (the default) and "Отменить". Esc and "Отменить" close it unchanged.
class BookmarkDialog : public QDialog {
    Q_OBJECT
public:
    enum class Kind { Add, Remove, Clear };

    BookmarkDialog(Kind kind, QWidget* parent = nullptr);

    Kind kind() const { return kind_; }
    QLineEdit* nameEdit() const { return nameEdit_; }
    QPushButton* addButton() const { return addButton_; }
    QPushButton* closeButton() const { return closeButton_; }
    QLabel* heading() const { return heading_; }
    QLabel* labelFail() const { return labelFail_; } // Add only
    QLabel* checkImage() const { return image1_; }   // Add only

    // Opens the dialog modally over its parent; the remove and clear dialogs show the name.
    void openWith(const QString& name = {});
    // The name is taken: Label_Fail is shown, the dialog stays open with the name as typed.
    void showFail();
    // Done: the name box is emptied and the dialog closed.
    void finish();

signals:
    void confirmed(const QString& trimmedName);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void nameEdited();

    Kind kind_;
    QLabel* heading_ = nullptr;
    QLineEdit* nameEdit_ = nullptr;
    QPushButton* addButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
    QLabel* labelFail_ = nullptr;
    QLabel* image1_ = nullptr;
};

} // namespace vg::favourites
