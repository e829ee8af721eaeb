#pragma once

#include <QIcon>
#include <QPixmap>

namespace vg::favourites {

// Pictures of the bookmark menus, buttons and panels, drawn once and kept.
QIcon menuIcon(int index); // the menus' image list: 4 add/remove, 5 copy, 7 add all
QIcon clearBookmarkIcon();
QIcon addBookmarkIcon();
QIcon removeBookmarkIcon();
QPixmap checkPixmap();     // the add dialog's mark of a usable name
QPixmap statusPixmap();    // the status and progress panels

} // namespace vg::favourites
