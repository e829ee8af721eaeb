#pragma once

#include "directory.h"
#include "pictures.h"

#include <vector>

namespace vg::makedata {

// What a banner of the firm at `a` says under the rubric `activity`; `offers` sees that the
// firms of one trade make different offers.
Advert advertOf(const Directory& d, const Address& a, int activity, quint64 look, OfferBook& offers);

// The pictures of Banners_Tab: one per BANNER_NAME, in the order of the rows. A banner shown
// under several rubrics names the firm's own one when it is among them.
struct BannerPicture {
    int name = 0; // BANNER_NAME, the picture's file name
    Advert ad;
};
std::vector<BannerPicture> bannerPictures(const Directory& d, quint64 seed);

// The look of banner `n`: its colours, layout and emblem.
quint64 lookOf(quint64 seed, int n);

} // namespace vg::makedata
