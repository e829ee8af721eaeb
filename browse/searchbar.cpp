/*
 * Implements a search box with its button and clear icon. Text typed or pasted passes through
 * validate(), which rewrites it in place; the resulting textChanged signal then enables or
 * disables the button. A click on the button, Enter in the box and Esc on the button in its cancel
 * face all come out as the one signal clicked(). The owner does the searching and reports back
 * through showListState(), which sets the face and locks or frees the box.
 */
#include "browse/searchbar.h"

#include "browse/icons.h"
#include "data/cp1251.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace vg::browse {

bool SearchTextValidator::survives(QChar ch) {
    const QString one(ch);
    return vg::data::fromCp1251(vg::data::toCp1251(one)) == one;
}

// Repairs the text instead of refusing it: the only state returned is Acceptable, so an edit goes
// through without its bad characters and returnPressed still fires. A letter whose capital is
// longer than one character is dropped, as "ß" becomes "SS". Each character dropped before the
// cursor moves it back by one: "AßB" with pos 3 becomes "AB" with pos 2.
QValidator::State SearchTextValidator::validate(QString& input, int& pos) const {
    QString kept;
    kept.reserve(input.size());
    int newPos = pos;
    for (int i = 0; i < input.size(); ++i) {
        const QString capital = QString(input.at(i)).toUpper();
        const bool ok = capital.size() == 1 && survives(capital.at(0));
        if (ok)
            kept += capital;
        else if (i < pos)
            --newPos;
    }
    input = kept;
    pos = std::clamp(newPos, 0, int(kept.size()));
    return Acceptable;
}

FramedEdit::FramedEdit(QWidget* parent) : QLineEdit(parent) { setFrame(idleColour()); }

void FramedEdit::setFrame(const QColor& colour) {
    frame_ = colour;
    // name() gives the colour as #rrggbb, so the idle frame reads "2px solid #e6e600".
    setStyleSheet(QStringLiteral("QLineEdit { border: 2px solid %1; padding: 1px 3px; }")
                      .arg(colour.name()));
}

void FramedEdit::focusInEvent(QFocusEvent* event) {
    setFrame(focusedColour());
    QLineEdit::focusInEvent(event);
}

void FramedEdit::focusOutEvent(QFocusEvent* event) {
    setFrame(idleColour());
    QLineEdit::focusOutEvent(event);
}

SearchBar::SearchBar(const QString& caption, const Names& names, QWidget* parent) : QWidget(parent) {
    setObjectName(names.bar);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(6);

    auto* label = new QLabel(caption, this);
    layout->addWidget(label);

    clear_ = new QToolButton(this);
    clear_->setObjectName(names.clear);
    clear_->setIcon(clearFieldIcon());
    clear_->setAutoRaise(true);
    clear_->setCursor(Qt::PointingHandCursor);
    clear_->setToolTip(QStringLiteral("Очистить поисковое поле"));
    clear_->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(clear_);

    edit_ = new FramedEdit(this);
    edit_->setObjectName(names.edit);
    edit_->setMaxLength(kMaxText);
    edit_->setValidator(new SearchTextValidator(edit_));
    layout->addWidget(edit_, 1);

    button_ = new QPushButton(this);
    button_->setObjectName(names.button);
    button_->setAutoDefault(false);
    button_->installEventFilter(this);
    layout->addWidget(button_);
    setFace(Face::Search);
    button_->setEnabled(false);

    // The box is named by its caption; the button reads its face, "Искать" or "Отменить".
    label->setBuddy(edit_);
    button_->setAccessibleDescription(
        QStringLiteral("Ищет по введённому фрагменту; после поиска возвращает полный список"));

    connect(edit_, &QLineEdit::textChanged, this, &SearchBar::updateButton);
    // The focus moves to the button before clicked() goes out, so that a later Esc reaches
    // eventFilter() once the face is Cancel. A disabled button means a blank box, and Enter then
    // does nothing.
    connect(edit_, &QLineEdit::returnPressed, this, [this] {
        if (!button_->isEnabled())
            return;
        button_->setFocus(Qt::OtherFocusReason);
        emit clicked();
    });
    connect(button_, &QPushButton::clicked, this, &SearchBar::clicked);
    connect(clear_, &QToolButton::clicked, this, [this] {
        edit_->clear();
        edit_->setFocus(Qt::OtherFocusReason);
    });
}

void SearchBar::setFace(Face face) {
    face_ = face;
    const bool search = face == Face::Search;
    button_->setText(search ? QStringLiteral("Искать") : QStringLiteral("Отменить"));
    button_->setIcon(search ? searchFaceIcon() : cancelFaceIcon());
}

bool SearchBar::hasText() const { return !edit_->text().trimmed().isEmpty(); }

void SearchBar::updateButton() { button_->setEnabled(hasText()); }

bool SearchBar::eventFilter(QObject* watched, QEvent* event) {
    // The type is tested before the cast, since only a key event may be read as QKeyEvent.
    // Returning true keeps the Esc from travelling on to the parent widgets.
    if (watched == button_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && face_ == Face::Cancel &&
        button_->isEnabled()) {
        emit clicked();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void SearchBar::showListState(ListState state) {
    // Loading counts as full, so a text can be typed before the list is complete. In the other
    // states the button's enabled state is left as it was.
    const bool full = state == ListState::Full || state == ListState::Loading;
    setFace(full ? Face::Search : Face::Cancel);
    clear_->setEnabled(full);
    edit_->setEnabled(full);
    if (full)
        updateButton();
}

bool SearchBar::takeKeyWhileRunning(QEvent* event, const QString& runningText,
                                    const std::function<void()>& stop,
                                    const std::function<void()>& supersede) {
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Escape) {
        stop();
        return true;
    }
    // The texts are compared untrimmed, so "ABC " counts as another text than "ABC". A blank box
    // does not supersede the running search.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && hasText() && edit_->text() != runningText) {
        supersede();
        return true;
    }
    return false;
}

} // namespace vg::browse
