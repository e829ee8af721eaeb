#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QLabel;
class QFrame;

namespace vg::browse {

class ListGrid;

// The letters typed into a list and the cell the last search from the previous match found.
// One copy for the whole program, shared by the four list grids: letters typed in one grid
// carry over to another unless a reset came in between.
struct TypeAheadState {
    static constexpr int kMaxText = 15;
    QString text;   // in capitals
    int column = 0; // (-1, -1) after a reset; (0, 0) at start
    int row = 0;
    void resetCell() { column = row = -1; }
};

// The find facility of one grid: searches the name column for a name that starts with the
// letters of a mask (letter case ignored). A search from a row looks at the rows after it;
// a match becomes the current row (quietly: the caller reports the final move) and the
// last matched cell.
class GridFinder {
public:
    explicit GridFinder(ListGrid& grid) : grid_(&grid) {}

    int findFrom(int afterRow, const QString& letters); // the row found, or -1
    int findFirst(const QString& letters) { return findFrom(0, letters); }
    int lastRow() const { return lastRow_; }

private:
    int scan(int afterRow, const QByteArray& mask) const;
    static QByteArray maskOf(const QString& letters);

    ListGrid* grid_;
    int lastRow_ = -1;
};

// Type-ahead in one grid: typing the first letters of a name moves to the first row whose
// name starts with them and shows the letters in a small panel by that row; a letter that
// leads nowhere is taken back and the panel shows the warning icon. The grid's own key
// handling (which differs per list) stays with the grid's owner.
class TypeAhead : public QObject {
    Q_OBJECT
public:
    struct Names {
        QString panel, label, warning;
    };
    TypeAhead(ListGrid& grid, TypeAheadState& shared, const Names& names);

    static constexpr int kSearchedLetters = 9; // a tenth letter is shown, not searched
    static constexpr int kMaxLetters = 10;     // an eleventh is refused

    // Characters that take part: Backspace, " % & ' ( ) + , - . /, digits, Latin letters and
    // the Cyrillic letters А to я (without Ё and ё). Everything else resets.
    static bool takesPart(QChar ch);

    void typed(QChar ch);
    // The grid loses the focus: a shown panel is hidden and the letters and the cell reset.
    void exitReset();
    // A click into the grid: a shown panel is hidden and the letters reset; the cell stays.
    void clickReset();
    // A navigation key: the letters are emptied and, with the panel shown, it is hidden.
    // Returns whether the panel was shown.
    bool navigationReset();

    bool panelShown() const;
    QFrame* panel() const { return panel_; }
    QLabel* label() const { return label_; }
    QLabel* warning() const { return warning_; }
    TypeAheadState& shared() const { return *shared_; }

signals:
    void jumped(); // a successful jump moved the row (quietly: the owner follows it)

private:
    void hidePanel();
    void placePanel();
    void showRefusal();

    ListGrid* grid_;
    TypeAheadState* shared_;
    GridFinder finder_;
    QFrame* panel_;
    QLabel* label_;
    QLabel* warning_;
};

} // namespace vg::browse
