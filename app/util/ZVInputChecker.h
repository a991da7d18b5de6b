#pragma once

#include <QString>

// Checks of what the user types into the login, registration, binding and feedback forms.
class ZVInputChecker {
public:
    // A mainland mobile number: "1" and ten more ASCII digits, nothing else.
    static bool evaluatePhoneNum(const QString &text);
    // A number of a known carrier's ranges (or of the general mobile ranges); the carrier's
    // name goes to the debug log.
    static bool validatePhone(const QString &text);
};
