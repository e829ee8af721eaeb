#pragma once

#include "browse/liststate.h"

#include <QLineEdit>
#include <functional>
#include <QValidator>
#include <QWidget>

class QLabel;
class QPushButton;
class QToolButton;

namespace vg::browse {

// Keeps a search text in capitals, and keeps only characters that survive the round trip
// through the directory's code page, Windows-1251 (the database could not hold the others).
// A DOS code page would be the wrong test: it refuses letters the directory does hold, such
// as "«", "»" and "—", and keeps others it cannot.
class SearchTextValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
    static bool survives(QChar ch);
};

// A search box whose frame shows whether it has the focus.
class FramedEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit FramedEdit(QWidget* parent = nullptr);
    QColor frameColour() const { return frame_; }
    static QColor focusedColour() { return QColor(0xFE, 0xEB, 0x41); }
    static QColor idleColour() { return QColor(0xE6, 0xE6, 0x00); }

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void setFrame(const QColor& colour);
    QColor frame_;
};

// The search bar over a list: caption, clear icon, box (at most 21 characters) and a
// button with a search face ("Искать") and a cancel face ("Отменить"). The bar wires the
// box's own rules; what a click means is the owner's (clicked()).
class SearchBar : public QWidget {
    Q_OBJECT
public:
    struct Names {
        QString bar, edit, button, clear;
    };
    enum class Face { Search, Cancel };
    static constexpr int kMaxText = 21;

    SearchBar(const QString& caption, const Names& names, QWidget* parent = nullptr);

    FramedEdit* edit() const { return edit_; }
    QPushButton* button() const { return button_; }
    QToolButton* clearButton() const { return clear_; }

    Face face() const { return face_; }
    void setFace(Face face);
    // The box holds more than blanks.
    bool hasText() const;
    // Button enabled exactly when the box holds more than blanks.
    void updateButton();

    // The bar as its list's state wants it: the search face with the box and the clear icon
    // enabled over the full list, the cancel face with both disabled over a search's result.
    void showListState(ListState state);

    // A key pressed in the box while the owner's search runs: Esc stops it, Enter on
    // another text than the running one starts the newer search in its place (Enter on the
    // same text is the button's: it stops). True when the key was taken.
    bool takeKeyWhileRunning(QEvent* event, const QString& runningText,
                             const std::function<void()>& stop,
                             const std::function<void()>& supersede);

signals:
    void clicked(); // the button, Enter in the box, or Esc on the button in its cancel face

private:
    bool eventFilter(QObject* watched, QEvent* event) override;

    FramedEdit* edit_;
    QPushButton* button_;
    QToolButton* clear_;
    Face face_ = Face::Search;
};

} // namespace vg::browse
