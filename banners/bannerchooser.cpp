#include "bannerchooser.h"

namespace vg::banners {
namespace {

const QString selectBanners = QStringLiteral("SELECT ADDRESS_ID, BANNER_NAME FROM Banners_Tab");

} // namespace

BannerChooser::BannerChooser(data::Connection& directory)
    : query_(directory, QStringLiteral("Query_LoadBanner")) {}

QString BannerChooser::currentBannerName() const {
    return hasCurrent_ ? QString::number(currentName_) : QString();
}

void BannerChooser::restoreCurrentBanner(bool has, qint64 number, qint64 address) {
    hasCurrent_ = has;
    currentName_ = number;
    currentAddress_ = address;
}

void BannerChooser::take(qint64 number, qint64 address) {
    hasCurrent_ = true;
    currentName_ = number;
    currentAddress_ = address;
}

void BannerChooser::bumpCounter(const QString& counter, qint64 number) {
    query_.setRowLimit(0);
    query_.setSql(QStringLiteral("UPDATE Banners_Tab SET %1 = %1 + 1 WHERE BANNER_NAME = %2")
                      .arg(counter, QString::number(number)));
    query_.run();
    query_.close();
}

void BannerChooser::BannerChoose(int reportSource) {
    const bool previousHas = hasCurrent_;
    const qint64 previousName = currentName_;
    switch (reportSource) {
    case FirmList:
        if (searchBanners_) {
            if (firmMode_)
                FirmWithBannerChoose();
            else
                levelTurn(searchLevels_, searchRubricId_, QStringLiteral("COUNTER1"),
                          previousHas, previousName);
            break;
        }
        [[fallthrough]];
    case Bookmarks:
        if (firmMode_) {
            FirmWithBannerChoose();
        } else {
            // After a click the firm's card comes up with its own banners from the first.
            if (clicked_) {
                clicked_ = false;
                firmIndex_ = 1;
            }
            generalTurn();
        }
        break;
    case RubricTab:
        levelTurn(rubricLevels_, rubricId_, QStringLiteral("COUNTER2"), previousHas,
                  previousName);
        break;
    default: // the reference pages show no banner
        break;
    }
}

void BannerChooser::generalTurn() {
    QString sql = selectBanners;
    if (hasCurrent_)
        sql += QStringLiteral(" Where BANNER_NAME <> ") + QString::number(currentName_);
    sql += QStringLiteral(" ORDER BY COUNTER, BANNER_NAME ASC");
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
    bumpCounter(QStringLiteral("COUNTER"), currentName_);
}

void BannerChooser::FirmWithBannerChoose() {
    query_.setRowLimit(0);
    query_.setSql(selectBanners + QStringLiteral(" WHERE ADDRESS_ID = ") +
                  QString::number(firmAddress_));
    query_.run();
    if (firmIndex_ >= 1 && query_.rowCount() >= firmIndex_) {
        query_.setRecNo(firmIndex_);
        take(query_.integer(u"BANNER_NAME"), query_.integer(u"ADDRESS_ID"));
        query_.close();
        ++firmIndex_;
        return;
    }
    query_.close();
    generalTurn();
    firmMode_ = false;
}

void BannerChooser::levelTurn(LevelState& state, qint64 rubric, const QString& counter,
                              bool previousHas, qint64 previousName) {
    const QString ofRubric =
        selectBanners + QStringLiteral(" WHERE ACTIVITY_ID = ") + QString::number(rubric);
    const auto atLevel = [&](int level) {
        return ofRubric + QStringLiteral(" AND BANNER_PRIORITY = ") + QString::number(level);
    };
    query_.setRowLimit(0);

    if (!state.counted) {
        state.counted = true;
        query_.setSql(ofRubric);
        query_.run();
        const bool any = query_.rowCount() > 0;
        query_.close();
        if (any) {
            state.hasBanners = true;
            for (int level = 1; level <= 4; ++level) {
                query_.setSql(atLevel(level));
                query_.run();
                state.counts[level - 1] = query_.rowCount();
                query_.close();
                if (state.counts[level - 1] != 0)
                    state.topLevel = level;
            }
            state.currentLevel = state.topLevel;
            state.levelsLeft = state.topLevel;
        }
    }
    if (!state.hasBanners) {
        generalTurn();
        return;
    }

    query_.setSql(atLevel(state.currentLevel) + QStringLiteral(" ORDER BY ") + counter +
                  QStringLiteral(", BANNER_NAME ASC"));
    query_.run();
    const int rows = query_.rowCount();
    if (rows == 0) {
        // Only levels outside 1..4: the rubric has nothing to grade, so all banners take turns.
        query_.close();
        generalTurn();
        return;
    }
    take(query_.integer(u"BANNER_NAME"), query_.integer(u"ADDRESS_ID"));
    query_.close();

    if (++state.shown >= rows) {
        --state.levelsLeft;
        if (state.levelsLeft <= 0) {
            state.currentLevel = state.topLevel;
            state.levelsLeft = state.topLevel;
            state.shown = 0;
        } else {
            // An empty level is replaced by another pass over the top level.
            state.shown = 0;
            state.currentLevel =
                state.count(state.levelsLeft) != 0 ? state.levelsLeft : state.topLevel;
        }
    }
    if (!(previousHas && previousName == currentName_))
        bumpCounter(counter, currentName_);
}

void BannerChooser::BannerPriorityClear() {
    rubricId_ = 0;
    rubricLevels_.clear();
    firmMode_ = false;
    firmAddress_ = 0;
}

void BannerChooser::BannerFirmsPriorityClear() {
    searchRubricId_ = 0;
    searchLevels_.clear();
    searchBanners_ = false;
}

void BannerChooser::startRubricRotation() {
    rubricLevels_.currentLevel = 4;
    rubricLevels_.levelsLeft = 0;
    rubricLevels_.shown = 0;
}

void BannerChooser::newFirm() {
    firmMode_ = false;
    firmAddress_ = 0;
    firmIndex_ = 1;
}

void BannerChooser::setFirmBanners(qint64 addressId) {
    firmMode_ = true;
    firmAddress_ = addressId;
}

} // namespace vg::banners
