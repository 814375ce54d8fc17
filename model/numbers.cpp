#include "model/numbers.h"
namespace rv47 {
double roundHalfEven(double) {
    return 0;
}
double leadingNumber(std::string_view, char) {
    return 0;
}
bool startsWithNumber(std::string_view, char) {
    return false;
}
std::optional<double> parseUserNumber(std::string_view, const NumberFormat&) {
    return {};
}
std::string shortestDecimal(double) {
    return {};
}
std::string fixedDecimals(double, int, char) {
    return {};
}
} // namespace rv47
