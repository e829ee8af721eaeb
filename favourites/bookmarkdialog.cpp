/*
 * Builds the add, remove and clear dialogs from one layout. openWith() shows the dialog and
 * returns at once; the confirm button only emits confirmed() with the trimmed name and closes
 * nothing. The receiver answers with finish(), or in the add dialog with showFail() to keep it
 * open. Typed text first passes through OemLineEdit, so the box shows what can be stored, and
 * nameEdited() then keeps the add dialog's button and labels in step with it.
 */
#include "favourites/bookmarkdialog.h"

#include "browse/announce.h"

#include "data/cp1251.h"
#include "favourites/bookmarkstore.h"
#include "favourites/icons.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QVBoxLayout>

namespace vg::favourites {

OemLineEdit::OemLineEdit(QWidget* parent) : QLineEdit(parent) {
    // textEdited reports the user's typing but not setText(), so the correction below does not
    // call this handler again, and a name set by openWith() is not converted.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
        // What the box shows is what "User.dat" stores: its code page holds less than OEM.
        const QString oem = vg::data::fromCp1251(vg::data::toCp1251(throughOem(text)));
        if (oem != text) {
            // setText() moves the cursor to the end, which would disturb typing in the middle of a
            // name, so the position is put back.
            const int cursor = cursorPosition();
            setText(oem);
            setCursorPosition(cursor);
        }
    });
}

QString OemLineEdit::throughOem(const QString& text) {
    QStringEncoder encode("IBM866", QStringConverter::Flag::Default);
    QStringDecoder decode("IBM866");
    // Whether Qt offers IBM866 depends on its build. Without it the text comes back unchanged and
    // only the caller's 1251 step limits it.
    if (!encode.isValid() || !decode.isValid())
        return text;
    const QByteArray bytes = encode(text);
    QString back = decode(bytes);
    back.replace(QChar(0x1A), u'?'); // the code page's substitute for what it cannot hold
    return back;
}

BookmarkDialog::BookmarkDialog(Kind kind, QWidget* parent) : QDialog(parent), kind_(kind) {
    struct Texts {
        const char* object;
        QString heading;
        QString button;
    };
    const Texts t = kind == Kind::Add
                        ? Texts{"TAddFavore_Form", QStringLiteral("Добавить новую закладку"),
                                QStringLiteral("Добавить")}
                    : kind == Kind::Remove
                        ? Texts{"TRemoveFavore_Form", QStringLiteral("Вы действительно желаете удалить закладку?"),
                                QStringLiteral("Удалить")}
                        : Texts{"TClearFavore_Form", QStringLiteral("Вы действительно желаете очистить список?"),
                                QStringLiteral("Очистить")};
    setObjectName(QString::fromLatin1(t.object));
    setWindowTitle(QStringLiteral("Избранное"));
    setModal(true);

    auto* column = new QVBoxLayout(this);
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel_For_Label"));
    panel->setFrameShape(QFrame::StyledPanel);
    auto* panelLayout = new QHBoxLayout(panel);
    heading_ = new QLabel(t.heading, panel);
    heading_->setObjectName(QStringLiteral("Label_Favore_Status"));
    QFont bold = heading_->font();
    bold.setBold(true);
    heading_->setFont(bold);
    panelLayout->addWidget(heading_);
    column->addWidget(panel);

    auto* grid = new QGridLayout;
    auto* nameLabel = new QLabel(QStringLiteral("Название закладки:"), this);
    grid->addWidget(nameLabel, 0, 0);
    nameEdit_ = new OemLineEdit(this);
    nameLabel->setBuddy(nameEdit_); // the box is read by its label
    nameEdit_->setObjectName(QStringLiteral("Name_edit"));
    nameEdit_->setMaxLength(kBookmarkNameWidth);
    nameEdit_->setMinimumWidth(220);
    grid->addWidget(nameEdit_, 0, 1);
    // Both labels stay null for the other kinds, so code that touches them must run for Add only.
    if (kind == Kind::Add) {
        image1_ = new QLabel(this);
        image1_->setObjectName(QStringLiteral("Image1"));
        image1_->setPixmap(checkPixmap());
        image1_->setFixedSize(16, 16);
        image1_->hide();
        grid->addWidget(image1_, 0, 2);
        labelFail_ = new QLabel(
            QStringLiteral("Такое название списка уже существует, введите пожалуйста другое название!"), this);
        labelFail_->setObjectName(QStringLiteral("Label_Fail"));
        labelFail_->setWordWrap(true);
        QPalette p = labelFail_->palette();
        p.setColor(QPalette::WindowText, QColor(0xC0, 0x00, 0x00));
        labelFail_->setPalette(p);
        labelFail_->setEnabled(false);
        labelFail_->hide();
        grid->addWidget(labelFail_, 1, 0, 1, 3);
    } else {
        nameEdit_->setEnabled(false);
    }
    column->addLayout(grid);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    addButton_ = new QPushButton(t.button, this);
    addButton_->setObjectName(QStringLiteral("Add_Button"));
    addButton_->setDefault(true);
    closeButton_ = new QPushButton(QStringLiteral("Отменить"), this);
    closeButton_->setObjectName(QStringLiteral("Close_Button"));
    // With autoDefault on, focus here would make this the default button; now Enter stays with the
    // confirm button.
    closeButton_->setAutoDefault(false);
    buttons->addWidget(addButton_);
    buttons->addWidget(closeButton_);
    column->addLayout(buttons);

    if (kind == Kind::Add) {
        // The box starts empty, so there is nothing to confirm yet. Unlike textEdited, textChanged
        // also reports setText() and clear(), so the button follows those too.
        addButton_->setEnabled(false);
        connect(nameEdit_, &QLineEdit::textChanged, this, &BookmarkDialog::nameEdited);
    }
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::reject);
    connect(addButton_, &QPushButton::clicked, this,
            [this] { emit confirmed(trimmedName(nameEdit_->text())); });
}

void BookmarkDialog::nameEdited() {
    // A name of blanks alone trims to nothing and keeps the button off.
    const bool usable = !trimmedName(nameEdit_->text()).isEmpty();
    image1_->setVisible(usable);
    addButton_->setEnabled(usable);
    if (!labelFail_->isHidden()) {
        labelFail_->setEnabled(false);
        labelFail_->hide();
    }
}

void BookmarkDialog::openWith(const QString& name) {
    if (kind_ != Kind::Add)
        nameEdit_->setText(name);
    open();
}

void BookmarkDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (QWidget* owner = parentWidget()) {
        // Centres the dialog on the owner's window: with that centre at (500,400) and a dialog of
        // 300 by 150, rect().center() is (149,74) and the dialog moves to (351,326).
        const QRect frame = owner->window()->frameGeometry();
        move(frame.center() - rect().center());
    }
    if (kind_ == Kind::Add)
        nameEdit_->setFocus(Qt::OtherFocusReason);
}

void BookmarkDialog::showFail() {
    labelFail_->setEnabled(true);
    labelFail_->show();
    adjustSize(); // room for the wrapped lines
    vg::browse::announce(labelFail_, labelFail_->text());
}

void BookmarkDialog::finish() {
    // In the add dialog clearing fires textChanged, so nameEdited() also turns off the button and
    // the check mark before the next opening.
    nameEdit_->clear();
    accept();
}

} // namespace vg::favourites
