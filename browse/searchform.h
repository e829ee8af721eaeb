#pragma once

#include "browse/searchquery.h"
#include "data/query.h"
#include "data/streetlist.h"

#include <QDialog>
#include <functional>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace vg::data {
class Connection;
}

namespace vg::browse {

class FirmsTab;
class FramedEdit;

// The advanced search dialog ("Поиск"): six criteria, one statement, and the firm list left
// in its search state. It is created once and keeps its criteria between openings; the
// main window shows it modally.
class SearchForm : public QDialog {
    Q_OBJECT
public:
    SearchForm(vg::data::Connection& base, FirmsTab& firms, QWidget* parent = nullptr);

    // Fills the street and rubric lists once, and returns the streets for the map's street
    // box (which takes those of the first town). Throws DbError.
    std::vector<vg::data::StreetEntry> fillLists();
    // The same with the street list already read (readStreetList()).
    std::vector<vg::data::StreetEntry> fillLists(std::vector<vg::data::StreetEntry> streets);

    // Markers and the search button follow the criteria.
    void checkCriteria();
    // "Очистить".
    void clearCriteria();
    // "Искать" or Enter: builds the statement and runs it on the firm list's worker, the button
    // disabled and the firm list's bar following the statement meanwhile; once the result
    // arrives it is handed to the firm list and the dialog closes. A failure is the firm
    // list's searchError, and the dialog stays open with the button enabled again.
    void runSearch();
    // Closing the dialog stops a search still running.
    void reject() override;

    SearchCriteria criteria() const;

    FramedEdit* nameEdit() const { return nameEdit_; }
    FramedEdit* phoneEdit() const { return phoneEdit_; }
    FramedEdit* homeEdit() const { return homeEdit_; }
    FramedEdit* officeEdit() const { return officeEdit_; }
    QComboBox* streetsCombo() const { return streets_; }
    QComboBox* activitysCombo() const { return rubrics_; }
    QPushButton* searchButton() const { return searchButton_; }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // What the search asks of the main window.
    void firmListWanted();                                  // the first tab, unless shown
    void rubricTurnChosen(std::optional<qint64> rubricId); // the banners' search turn

private:
    void buildLayout();
    QWidget* buildTitleStrip();
    QLabel* marker(const char* name);
    static std::optional<qint64> valueOf(const QComboBox* combo);
    void searchEnded();
    void searchArrived(const SearchCriteria& c, const SearchStatement& statement,
                       vg::data::Query::Result&& result);

    vg::data::Connection& base_;
    FirmsTab& firms_;

    QWidget* titleStrip_ = nullptr;
    QPoint dragOffset_;
    bool dragging_ = false;
    bool selectNameOnFocus_ = false;

    FramedEdit* nameEdit_ = nullptr;
    QRadioButton* nameFirstLetters_ = nullptr; // RzRadioButton1
    QRadioButton* nameAnywhere_ = nullptr;     // RzRadioButton2
    FramedEdit* phoneEdit_ = nullptr;
    QRadioButton* phoneFirstDigits_ = nullptr; // RzRadioButton5
    QRadioButton* phoneAnywhere_ = nullptr;    // RzRadioButton6
    QComboBox* streets_ = nullptr;
    FramedEdit* homeEdit_ = nullptr;
    FramedEdit* officeEdit_ = nullptr;
    QComboBox* rubrics_ = nullptr;
    QLabel* nameMarker_ = nullptr;   // Image1
    QLabel* streetMarker_ = nullptr; // Image2
    QLabel* phoneMarker_ = nullptr;  // Image3
    QLabel* rubricMarker_ = nullptr; // Image4
    QLabel* homeMarker_ = nullptr;   // Image5
    QLabel* officeMarker_ = nullptr; // Image6
    QPushButton* searchButton_ = nullptr;
    QPushButton* clearButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
    QToolButton* closeForm_ = nullptr;
};

} // namespace vg::browse
