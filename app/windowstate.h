#pragma once

#include <QRect>
#include <QString>

class QWidget;

namespace vg::app {

// The main window's place in "vestgrad.ini" beside the program, section "Form_MainFormState":
// Maximized, Left, Top, Right, Bottom (the normal rectangle) and Saved.
class WindowState {
public:
    explicit WindowState(QString iniPath);

    bool saved() const; // a place was written by an earlier run
    // Restores the saved place; a saved top-left corner on no monitor moves to the origin.
    void restore(QWidget& window) const;
    // Returns an error text when the file could not be written.
    QString save(const QWidget& window) const;

private:
    QString path_;
};

} // namespace vg::app
