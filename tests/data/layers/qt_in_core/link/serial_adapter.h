// The adapter's own header: beside a Qt source, so it may use Qt too.
#include <QObject>
