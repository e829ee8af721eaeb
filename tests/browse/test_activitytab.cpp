#include <QObject>
QObject* newTestActivityTab() { return new QObject; }
