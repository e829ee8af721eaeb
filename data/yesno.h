#pragma once

#include <QStringView>

namespace vg::data {

// Yes/no as the databases keep it: written "True"/"False"; read as yes for "true" in any
// letter case or a number other than 0, as no for anything else (empty and missing too).
bool readYesNo(QStringView text);
inline const char* yesNoText(bool value) { return value ? "True" : "False"; }

} // namespace vg::data
