#pragma once

#include "browse/mapaddress.h"
#include "data/query.h"

#include <functional>
#include <optional>

class QTreeWidgetItem;

namespace vg::data {
class Connection;
}

namespace vg::browse {

class CardTree;

// The three firm cards differ only in which steps run:
// - FirmList: rubric tree of the first address, its banner address, map entries, the extra
//   page's file name; a house number 0 ends the address line.
// - RubricFirms: one tree only; house number 0 is written; no map, banner or extra page.
// - Favourites: rubric tree and banner address; house number 0 is written; no map or page.
enum class CardVariant { FirmList, RubricFirms, Favourites };

struct CardResult {
    MapAddresses mapAddresses;
    qint64 bannerAddress = 0; // the first address's rubric link with a banner, 0: none
    QString htmlPath;         // HTML_PATH as stored (FirmList only)
    bool rubricsShown = false; // the rubric tree got nodes (its address index is then 0)
};

// Builds a firm card into its trees from the directory database. Errors of the queries
// propagate as DbError; the trees then keep what was built so far and are painted again.
class CardBuilder {
public:
    explicit CardBuilder(vg::data::Connection& base);

    // Runs between the addresses and the e-mail addresses, where the map takes its entries.
    std::function<void(const MapAddresses&)> afterAddresses;

    // Fills the trees; the caller then records its rubric state and calls finish().
    CardResult build(qint64 firmId, CardTree& info, CardTree* rubrics, CardVariant variant);
    // Last step of every card: expand all nodes, scroll to the first and select it (its
    // selection change then runs, as a user's would).
    static void finish(CardTree& info);

    // The rubric tree for one address: emptied, then one node per rubric in small letters;
    // the first node scrolled to and selected.
    void showRubrics(qint64 addressId, CardTree& rubrics);

    // Rubrics follow the selected node of the info tree: the address whose rubrics are to be
    // shown, or nothing. Updates the sibling index of the address shown.
    static std::optional<qint64> rubricAddressFor(const QTreeWidgetItem* selected,
                                                   int& rubricAddressIndex);

    // Rubric names of an address as stored (the rubric tab's clipboard copy).
    QStringList rubricNames(qint64 addressId);
    // ID of the firm's first address, 0 when it has none.
    qint64 firstAddressId(qint64 firmId);

private:
    qint64 fillRubrics(qint64 addressId, CardTree& rubrics);

    vg::data::Query address_;
    vg::data::Query city_;
    vg::data::Query street_;
    vg::data::Query phone_;
    vg::data::Query phoneNote_;
    vg::data::Query activity_;
    vg::data::Query email_;
    vg::data::Query www_;
    vg::data::Query fullName_;
    vg::data::Query additional_;
};

} // namespace vg::browse
