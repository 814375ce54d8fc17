#include "model/strings.h"
namespace rv47 {
std::string LoadResString(int) {
    return {};
}
std::string resString(int, int) {
    return {};
}
std::string customClearQuestion(int) {
    return {};
}
std::string customRangeMessage(int) {
    return {};
}
std::string text(FixedText, int) {
    return {};
}
} // namespace rv47
