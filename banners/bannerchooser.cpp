#include "bannerchooser.h"
#include "bannerlog.h"

#include "banners/bannercounter.h"
#include "data/dberror.h"

namespace vg::banners {

BannerChooser::BannerChooser(data::Connection& directory)
    : query_(directory, QStringLiteral("Query_LoadBanner")), list_(query_) {}

QString BannerChooser::selectBanners() const {
    return QStringLiteral("SELECT ADDRESS_ID, BANNER_NAME FROM ") + list_.table();
}

QString BannerChooser::currentBannerName() const {
    return s_.hasCurrent ? QString::number(s_.currentName) : QString();
}

void BannerChooser::take(qint64 number, qint64 address) {
    s_.hasCurrent = true;
    s_.currentName = number;
    s_.currentAddress = address;
}

bool BannerChooser::avoided(qint64 number) const { return avoid_.contains(number); }

// Keeps the order of the result, which the callers rely on: levelTurn() for least shown first,
// FirmWithBannerChoose() for its position index. Of a banner with several rows the first row's
// address is kept. The query is closed on return.
QList<std::pair<qint64, qint64>> BannerChooser::bannersOfResult() {
    QList<std::pair<qint64, qint64>> banners;
    QList<qint64> seen;
    for (query_.first(); !query_.eof(); query_.next()) {
        const qint64 name = query_.integer(u"BANNER_NAME");
        if (seen.contains(name))
            continue; // a banner with several rows is one banner of the group
        seen << name;
        banners.push_back({name, query_.integer(u"ADDRESS_ID")});
    }
    query_.close();
    return banners;
}

void BannerChooser::chooseBanner(int reportSource) {
    const State before = s_;
    try {
        chooseNext(reportSource);
        countShow();
    } catch (...) {
        s_ = before;
        throw;
    }
}

void BannerChooser::chooseNext(int reportSource) {
    s_.pendingCounter.clear();
    if (reportSource != FirmList && reportSource != Bookmarks && reportSource != RubricTab)
        return; // the reference pages show no banner
    list_.refresh();
    const bool previousHas = s_.hasCurrent;
    const qint64 previousName = s_.currentName;
    avoid_.clear();
    if (previousHas)
        avoid_ << previousName;
    switch (reportSource) {
    case FirmList:
        if (s_.searchBanners) {
            if (s_.firmMode)
                chooseFirmWithBanner();
            else
                levelTurn(s_.searchLevels, s_.searchRubricId, QStringLiteral("COUNTER1"),
                          previousHas, previousName);
            break;
        }
        [[fallthrough]];
    case Bookmarks:
        if (s_.firmMode) {
            chooseFirmWithBanner();
        } else {
            // After a click the firm's card comes up with its own banners from the first.
            if (s_.clicked) {
                s_.clicked = false;
                s_.firmIndex = 1;
            }
            generalTurn();
        }
        break;
    case RubricTab:
        levelTurn(s_.rubricLevels, s_.rubricId, QStringLiteral("COUNTER2"), previousHas,
                  previousName);
        break;
    }
    avoid_.clear();
}

void BannerChooser::setReadOnly() {
    if (readOnly_)
        return;
    readOnly_ = true;
    owed_.clear();
    qCInfo(lcBanners) << "the directory database cannot be written: banner shows are not counted in this run";
}

bool BannerChooser::countShow() {
    if (s_.pendingCounter.isEmpty())
        return true;
    if (readOnly_) {
        s_.pendingCounter.clear();
        return true;
    }
    const OwedKey key{s_.pendingCounter, s_.pendingName};
    ++owed_[key];
    try {
        writeOwed(key);
    } catch (const data::DbError& e) {
        if (e.readOnly()) {
            setReadOnly();
            s_.pendingCounter.clear();
            return true;
        }
        if (!e.busy()) {
            if (--owed_[key] == 0)
                owed_.remove(key);
            throw;
        }
        s_.pendingCounter.clear();
        return false;
    }
    s_.pendingCounter.clear();
    return true;
}

void BannerChooser::writeOwed(const OwedKey& key) {
    const qint64 shows = owed_.value(key);
    if (shows <= 0)
        return;
    query_.setRowLimit(0);
    query_.setSql(countShowsSql(QStringLiteral("Banners_Tab"), key.first, key.second, shows));
    // A statement that fails is rolled back whole, so the sum is either written or owed.
    query_.run();
    query_.close();
    owed_.remove(key);
    list_.countShows(key.first, key.second, shows);
}

void BannerChooser::writeOwedCounts() {
    // A copy of the keys, since writeOwed() removes entries from the map while the loop runs.
    const QList<OwedKey> keys = owed_.keys();
    for (const OwedKey& key : keys)
        writeOwed(key);
}

QString BannerChooser::counterOrder(const QString& counter) const {
    QString cases;
    for (auto it = owed_.cbegin(); it != owed_.cend(); ++it) {
        if (it.key().first == counter)
            cases += QStringLiteral(" WHEN %1 THEN %2").arg(it.key().second).arg(it.value());
    }
    if (cases.isEmpty())
        return counterValue(counter);
    return QStringLiteral("%1 + CASE BANNER_NAME%2 ELSE 0 END").arg(counterValue(counter), cases);
}

void BannerChooser::generalTurn() {
    // The least-shown banner other than the one on screen.
    QString sql = selectBanners();
    if (!avoid_.isEmpty())
        sql += QStringLiteral(" Where BANNER_NAME <> ") + QString::number(avoid_.front());
    sql += QStringLiteral(" ORDER BY ") + counterOrder(QStringLiteral("COUNTER")) +
           QStringLiteral(", BANNER_NAME ASC");
    query_.setRowLimit(1);
    query_.setSql(sql);
    query_.run();
    query_.setRowLimit(0);
    if (query_.rowCount() == 0) {
        // No other banner at all: the one on screen stays, uncounted.
        query_.close();
        return;
    }
    take(query_.integer(u"BANNER_NAME"), query_.integer(u"ADDRESS_ID"));
    query_.close();
    s_.pendingCounter = QStringLiteral("COUNTER");
    s_.pendingName = s_.currentName;
}

void BannerChooser::chooseFirmWithBanner() {
    query_.setRowLimit(0);
    query_.setSql(selectBanners() + QStringLiteral(" WHERE ADDRESS_ID = ") +
                  QString::number(s_.firmAddress));
    query_.run();
    const auto banners = bannersOfResult();
    // From the next one on, the first banner that is not on screen; the one on screen only
    // when the firm has no other left.
    qsizetype chosen = -1;
    for (qsizetype i = qMax(1, s_.firmIndex) - 1; i < banners.size() && chosen < 0; ++i) {
        if (!avoided(banners[i].first))
            chosen = i;
    }
    for (qsizetype i = qMax(1, s_.firmIndex) - 1; i < banners.size() && chosen < 0; ++i) {
        if (s_.hasCurrent && banners[i].first == s_.currentName)
            chosen = i;
    }
    if (chosen >= 0) {
        take(banners[chosen].first, banners[chosen].second);
        s_.firmIndex = int(chosen) + 2;
        return;
    }
    generalTurn();
    s_.firmMode = false;
}

void BannerChooser::levelTurn(LevelState& state, qint64 rubric, const QString& counter,
                              bool previousHas, qint64 previousName) {
    const QString ofRubric =
        selectBanners() + QStringLiteral(" WHERE ACTIVITY_ID = ") + QString::number(rubric);
    const auto atLevel = [&](int level) {
        return ofRubric + QStringLiteral(" AND BANNER_PRIORITY = ") + QString::number(level);
    };
    query_.setRowLimit(0);

    if (!state.counted) {
        // Counted into a copy: a failing statement leaves the state as it was.
        LevelState counted = state;
        counted.counted = true;
        query_.setSql(ofRubric);
        query_.run();
        const bool any = query_.rowCount() > 0;
        query_.close();
        if (any) {
            counted.hasBanners = true;
            for (int level = 1; level <= 4; ++level) {
                query_.setSql(atLevel(level));
                query_.run();
                counted.counts[level - 1] = query_.rowCount();
                query_.close();
                if (counted.counts[level - 1] != 0)
                    counted.topLevel = level;
            }
            counted.currentLevel = counted.topLevel;
            counted.levelsLeft = counted.topLevel;
        }
        state = counted;
    }
    if (!state.hasBanners) {
        generalTurn();
        return;
    }

    // A level can be empty: the rubric's rows carry only levels outside 1..4, or its banners
    // there cannot be shown. It is passed over as done; a rubric with no level left to show
    // leaves the turn to all banners, its cycle where it stood. Ten steps reach every level
    // from wherever the cycle stands.
    const LevelState atStart = state;
    QList<std::pair<qint64, qint64>> banners;
    for (int step = 0; step < 10 && banners.isEmpty(); ++step) {
        if (step > 0)
            finishLevel(state);
        query_.setSql(atLevel(state.currentLevel) + QStringLiteral(" ORDER BY ") +
                      counterOrder(counter) + QStringLiteral(", BANNER_NAME ASC"));
        query_.run();
        banners = bannersOfResult();
    }
    if (banners.isEmpty()) {
        state = atStart;
        generalTurn();
        return;
    }
    // The least-shown banner of the level; when that is the one on screen, the next one.
    // A level whose only banner is on screen keeps it there.
    for (const auto& [name, address] : banners) {
        if (!avoided(name)) {
            take(name, address);
            break;
        }
    }

    if (++state.shown >= int(banners.size()))
        finishLevel(state);
    if (!(previousHas && previousName == s_.currentName)) {
        s_.pendingCounter = counter;
        s_.pendingName = s_.currentName;
    }
}

void BannerChooser::finishLevel(LevelState& state) {
    --state.levelsLeft;
    state.shown = 0;
    if (state.levelsLeft <= 0) {
        state.currentLevel = state.topLevel;
        state.levelsLeft = state.topLevel;
    } else {
        // An empty level is replaced by another pass over the top level.
        state.currentLevel = state.count(state.levelsLeft) != 0 ? state.levelsLeft : state.topLevel;
    }
}

void BannerChooser::clearRubricPriority() {
    s_.rubricId = 0;
    s_.rubricLevels.clear();
    s_.firmMode = false;
    s_.firmAddress = 0;
}

void BannerChooser::clearFirmsPriority() {
    s_.searchRubricId = 0;
    s_.searchLevels.clear();
    s_.searchBanners = false;
}

// If the levels are not counted yet, levelTurn() replaces currentLevel and levelsLeft by the
// rubric's top level once it finds rows for it.
void BannerChooser::startRubricRotation() {
    s_.rubricLevels.currentLevel = 4;
    s_.rubricLevels.levelsLeft = 0;
    s_.rubricLevels.shown = 0;
}

void BannerChooser::newFirm() {
    s_.firmMode = false;
    s_.firmAddress = 0;
    s_.firmIndex = 1;
}

// Leaves firmIndex alone, so newFirm() has to come first for the firm to start at its first
// banner.
void BannerChooser::setFirmBanners(qint64 addressId) {
    s_.firmMode = true;
    s_.firmAddress = addressId;
}

} // namespace vg::banners
