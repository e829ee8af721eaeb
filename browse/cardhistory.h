#pragma once

#include <QObject>
#include <functional>
#include <vector>

class QWidget;

namespace vg::browse {

class ActivityTab;
class FirmsTab;

// Where a card was shown: the firm, its row and the list's scroll position; in the rubric tab
// also the rubric with its row and scroll position (0 in the firm list).
struct CardPlace {
    qint64 firmId = 0;
    int firmRow = 0;
    int firmScroll = 0;
    qint64 rubricId = 0;
    int rubricRow = 0;
    int rubricScroll = 0;
};

// The cards a tab has shown, for back and forward: at most 50 steps. Showing a new card after
// going back drops the steps ahead, as a browser does.
class CardHistory {
public:
    static constexpr int depth = 50;

    // A card was shown. The card of the current step only refreshes that step.
    void record(const CardPlace& place);
    // Goes step (-1 back, +1 forward) to the nearest place `show` can show; places it cannot
    // (a firm gone from the list after a search) are skipped, not dropped. False when none.
    bool go(int step, const std::function<bool(const CardPlace&)>& show);

    int size() const { return int(places_.size()); }
    int current() const { return current_; }
    const CardPlace& at(int i) const { return places_[std::size_t(i)]; }

private:
    std::vector<CardPlace> places_;
    int current_ = -1;
    bool going_ = false; // cards built on the way (a rubric's first firm) are not steps
};

// Alt+Left / Alt+Right and the mouse's back and forward buttons anywhere inside `scope` run
// `go` with -1 / +1.
class HistoryKeys : public QObject {
    Q_OBJECT
public:
    HistoryKeys(QWidget* scope, std::function<void(int)> go);
    ~HistoryKeys() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* scope_;
    std::function<void(int)> go_;
};

// Back and forward over the cards of the firm list and of the rubric tab.
CardHistory& attachCardHistory(FirmsTab& tab);
CardHistory& attachCardHistory(ActivityTab& tab);

} // namespace vg::browse
