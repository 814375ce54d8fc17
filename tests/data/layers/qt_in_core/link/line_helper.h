// A new header that no library lists yet: held to plain C++.
#include <QString>
