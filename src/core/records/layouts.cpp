/*
 * Holds the column lists that the employer, Art. 62 and Art. 123 tables are created from, each
 * built once on first use and returned by reference. Every entry is a character column with zero
 * decimals; only the names and widths differ.
 */
#include "core/records/layouts.h"

namespace rvm {

const std::vector<std::string>& EmployerFieldSpecs() {
    static const std::vector<std::string> specs = {
        "INTCNT;C;50;0",   "ONAME;C;50;0",     "ONO;C;13;0",       "ONOFLAG;C;1;0",
        "CITY;C;50;0",     "POSTCODE;C;4;0",   "ADDRESS;C;50;0",   "PHONE;C;20;0",
        "FAX;C;20;0",      "TD;C;2;0",         "NAME1;C;30;0",     "NAME2;C;30;0",
        "NAME3;C;30;0",    "EGN;C;10;0",       "FLAGEGN;C;1;0",    "IDCDNO;C;9;0",
        "IDCDDATE;C;10;0", "BOSSNAME;C;100;0", "ADDRESSK;C;100;0", "ADDRESS8;C;100;0",
    };
    return specs;
}

const std::vector<std::string>& OldEmployerFieldSpecs() {
    // The old register is the first 17 entries of the current one, everything before BOSSNAME,
    // ADDRESSK and ADDRESS8, so the two lists cannot drift apart in the part they share.
    static const std::vector<std::string> specs(EmployerFieldSpecs().begin(),
                                                EmployerFieldSpecs().begin() + 17);
    return specs;
}

const std::vector<std::string>& Art62FieldSpecs() {
    // Ends with the seven control columns, ErrFlag through Filename, in the order the control
    // namespace lists them; Filename is 30 characters wide.
    static const std::vector<std::string> specs = {
        "F1;C;2;0",       "F2;C;1;0",       "F3;C;1;0",       "F4;C;13;0",
        "F4A;C;1;0",      "F5;C;10;0",      "F6;C;1;0",       "F7;C;200;0",
        "F8;C;200;0",     "F9;C;200;0",     "F10;C;10;0",     "F11;C;200;0",
        "F12;C;3;0",      "F13;C;3;0",      "F13A;C;20;0",    "F14;C;10;0",
        "F15;C;10;0",     "F16;C;10;0",     "F16A;C;10;0",    "F17;C;200;0",
        "F18;C;15;0",     "F19;C;8;0",      "F19A;C;200;0",   "F20;C;12;0",
        "F21;C;4;0",      "F21A;C;200;0",   "F22;C;5;0",      "F22A;C;70;0",
        "F23;C;1;0",      "F23A;C;2;0",     "F24;C;3;0",      "F25;C;4;0",
        "F26;C;10;0",     "F27;C;3;0",      "F28;C;10;0",     "F29;C;10;0",
        "F30;C;2;0",      "F30M;C;2;0",     "F30D;C;2;0",     "F31;C;2;0",
        "F31M;C;2;0",     "F31D;C;2;0",     "F32;C;2;0",      "F32M;C;2;0",
        "F32D;C;2;0",     "F33;C;1;0",      "ErrFlag;C;1;0",  "ErrLine;C;5;0",
        "ErrCodes;C;50;0", "IntID;C;5;0",   "Exported;C;1;0", "DateTime;C;20;0",
        "Filename;C;30;0",
    };
    return specs;
}

const std::vector<std::string>& Art123FieldSpecs() {
    // The same seven control columns close this list, after F14A.
    static const std::vector<std::string> specs = {
        "F1;C;2;0",      "F2;C;1;0",       "F3;C;2;0",        "F4;C;13;0",
        "F5;C;13;0",     "F6;C;10;0",      "F7;C;1;0",        "F8;C;200;0",
        "F9;C;200;0",    "F10;C;200;0",    "F11;C;10;0",      "F12;C;3;0",
        "F13;C;10;0",    "F14;C;5;0",      "F14A;C;70;0",     "ErrFlag;C;1;0",
        "ErrLine;C;5;0", "ErrCodes;C;50;0", "IntID;C;5;0",    "Exported;C;1;0",
        "DateTime;C;20;0", "Filename;C;30;0",
    };
    return specs;
}

}  // namespace rvm
