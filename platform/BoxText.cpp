/*
 * Forms the text of the boxes: an error message's closing period, and a title from the
 * executable's path.
 */
#include "platform/BoxText.h"

std::string ErrorBoxText(const std::string& message) {
    // Unsigned, a UTF-8 byte ranks above '.', so a Cyrillic ending gets its period.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
    return message;
}

std::string ApplicationTitle(const std::string& executablePath) {
    const size_t slash = executablePath.rfind('/');
    std::string name = slash == std::string::npos ? executablePath : executablePath.substr(slash + 1);
    // The first dot counts: "/opt/MyApp.v2.bin" ends as "Myapp".
    const size_t dot = name.find('.');
    if (dot != std::string::npos) name.resize(dot);
    // ASCII lower-casing leaves the bytes of UTF-8 sequences alone.
    for (size_t i = 1; i < name.size(); ++i)
        if (name[i] >= 'A' && name[i] <= 'Z') name[i] = static_cast<char>(name[i] - 'A' + 'a');
    // At most 255 characters, counted as UTF-8 code points.
    size_t count = 0;
    for (size_t i = 0; i < name.size(); ++i) {
        // Continuation bytes aren't counted, so the cut falls before a whole character.
        if ((static_cast<unsigned char>(name[i]) & 0xC0) != 0x80 && ++count > 255) {
            name.resize(i);
            break;
        }
    }
    return name;
}
