#pragma once

#include <QIcon>
#include <QPixmap>

namespace vg::browse {

// The pictures of the lists and cards, drawn once and kept.

// Card node icons, indexes as the card's node table numbers them:
// 0 address, 1 phone, 2 e-mail, 3 web, 4 rubric, 5 note, 6 ownership, 7 full name.
enum CardIcon { AddressIcon, PhoneIcon, EmailIcon, WebIcon, RubricIcon, NoteIcon, OwnershipIcon,
                FullNameIcon, CardIconCount };
QIcon cardIcon(int index);

QPixmap pagePixmap();      // a list row with an extra page, 20 x 18
QIcon searchFaceIcon();    // search button, search face (icon 0)
QIcon cancelFaceIcon();    // search button, cancel face (icon 1)
QIcon clearFieldIcon();    // the clear icon beside a search box
QPixmap keysPixmap();      // left icon of the type-ahead panel
QPixmap warningPixmap();   // type-ahead: the letter leads nowhere
QPixmap markerPixmap();    // search dialog: this criterion is filled

} // namespace vg::browse
