#pragma once

#include <QObject>

class QWidget;

namespace vg::app {

// Whether a widget is a control a screen reader announces (buttons, boxes, lists, trees,
// pages, the map, labels with text); the kit's inner parts are not.
bool isControl(const QWidget* w);

// Gives every control under root (root too) a Russian accessible name and description where it
// has none: from the table of the program's named controls, else from its hint, its caption,
// the label it belongs to or its title, else from its kind.
void nameControls(QWidget* root);

// Names the controls of every window of the program when it is shown: the main window and the
// dialogs, also those built before they are first opened.
class AccessibleNames : public QObject {
    Q_OBJECT
public:
    explicit AccessibleNames(QObject* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace vg::app
