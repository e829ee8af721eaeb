#pragma once

#include "offerdialog.h"

namespace vg::update {

// The note shown at the start after a database update was swapped in.
class SuccessDialog : public OfferDialog {
    Q_OBJECT
public:
    explicit SuccessDialog(QWidget* parent = nullptr);
};

} // namespace vg::update
