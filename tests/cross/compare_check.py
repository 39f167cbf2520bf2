#!/usr/bin/env python3
"""Checks that the Windows tool answers `rvmtool check` as the Linux tool does.

Writes a corpus of notification files of both kinds -- correct ones, every
element of a record missing, empty or wrong, damaged documents, other
encodings, hostile files -- runs `rvmtool check` of both builds on each
(the Windows one under Wine, all files from one batch file, since starting
Wine costs a second a time) and compares what each printed, byte for byte,
and its exit code.

usage: compare_check.py LINUX_TOOL WINDOWS_TOOL WINE_RUN FIXTURES_FOLDER
"""

import os
import random
import shutil
import subprocess
import sys
import tempfile


def fixture(folder, name):
    with open(os.path.join(folder, name), "rb") as f:
        return f.read().decode("cp1251")


def first_row(text):
    start = text.index("<rowenum>")
    return start, text.index("</rowenum>", start) + len("</rowenum>")


def element_names(row):
    names, at = [], 0
    while True:
        at = row.find("<", at + 1)
        if at < 0:
            return names
        end = row.index(">", at)
        name = row[at + 1:end]
        if not name.startswith("/") and name != "rowenum" and name not in names:
            names.append(name)


def set_element(text, name, value):
    """The first record's element `name` with `value`; None leaves it out."""
    start, end = first_row(text)
    row = text[start:end]
    open_tag, close_tag = "<%s>" % name, "</%s>" % name
    a = row.index(open_tag)
    b = row.index(close_tag) + len(close_tag)
    row = row[:a] + ("" if value is None else open_tag + value + close_tag) + row[b:]
    return text[:start] + row + text[end:]


def record_cases(text, tag):
    start, end = first_row(text)
    for name in element_names(text[start:end]):
        for label, value in (("out", None), ("empty", ""), ("x", "x"), ("long", "9" * 17),
                             ("blanks", " 1 ")):
            yield "%s-%s-%s" % (tag, name, label), set_element(text, name, value).encode("cp1251")


def cases(fixtures):
    art62 = fixture(fixtures, "RVM121759222_00008.xml")
    art123 = fixture(fixtures, "RVM123_831826256-00042.xml")
    yield "62", art62.encode("cp1251")
    yield "123", art123.encode("cp1251")
    yield from record_cases(art62, "62")
    yield from record_cases(art123, "123")

    for label, name, value in (
            ("bad-day", "contractdate", "2025-02-30"), ("bad-month", "begindate", "2025-13-01"),
            ("latin-name", "firstname", "IVAN"), ("lower-name", "firstname", "иван"),
            ("egn-checksum", "egn", "7501020017"), ("egn-short", "egn", "750102001"),
            ("salary-fraction", "salary", "1500.555"), ("salary-comma", "salary", "1500,5"),
            ("nkpd-unknown", "codenkpd", "99999999"), ("kid-unknown", "codekid", "0000"),
            ("ekatte-unknown", "codeekatte", "99999"), ("hours-big", "workinghours", "25"),
            ("quote-name", "thirdname", "О&apos;НИЛ"), ("ref-name", "firstname", "&#1048;ВАН")):
        yield "62-" + label, set_element(art62, name, value).encode("cp1251")
    for label, value in (("eik-short", "12175922"), ("eik-13", "1217592220001"),
                         ("eik-checksum", "121759223"), ("eik-letters", "12175922A")):
        yield "62-" + label, art62.replace("<eik>121759222</eik>", "<eik>%s</eik>" % value, 1) \
            .encode("cp1251")

    data = art62.encode("cp1251")
    for k in range(1, 20):
        yield "62-cut-%02d" % k, data[:len(data) * k // 20]
    replace = lambda a, b: art62.replace(a, b, 1).encode("cp1251")
    yield "62-misspelt", replace("<firstname>", "<firstnam>")
    yield "62-unknown-element", replace("<salary>", "<bonus>1</bonus><salary>")
    yield "62-namespace", replace("<rvmemploy>", '<rvmemploy xmlns="urn:x">')
    yield "62-doctype", replace("<rvmemploy>", "<!DOCTYPE rvmemploy [<!ELEMENT rvmemploy ANY>]>\n<rvmemploy>")
    yield "62-element-in-value", replace("<egn>7501020018<", "<egn><b>7501020018</b><")
    yield "62-no-employer", replace("<eik>121759222</eik>", "")
    yield "62-cdata-comment", replace("<egn>7501020018<", "<egn>7501<!-- c -->02<![CDATA[0018]]><")
    yield "62-declared-utf8", replace('encoding="WINDOWS-1251"', 'encoding="UTF-8"')
    yield "62-unknown-encoding", replace("WINDOWS-1251", "X-NO-SUCH-ENCODING")
    yield "62-no-declaration", data[data.index(b"\n") + 1:]
    yield "62-byte-98", data.replace("ИВАН".encode("cp1251"), b"\xc8\x98", 1)
    yield "not-xml", "РВМ 1;7501020018;ИВАН\n".encode("cp1251")
    yield "empty", b""
    yield "other-root", b'<?xml version="1.0"?><other/>'

    # The same documents in the other encodings a file may come in.
    def declared(enc, label):
        return art62.replace('encoding="WINDOWS-1251"', 'encoding="%s"' % label, 1)
    yield "62-utf8", declared("utf-8", "UTF-8").encode("utf-8")
    yield "62-utf8-bom", b"\xef\xbb\xbf" + declared("utf-8", "UTF-8").encode("utf-8")
    yield "62-utf16le", b"\xff\xfe" + declared("", "UTF-16").encode("utf-16-le")
    yield "62-utf16be", b"\xfe\xff" + declared("", "UTF-16").encode("utf-16-be")
    for label, codec in (("KOI8-R", "koi8_r"), ("CP866", "cp866"), ("IBM866", "cp866"),
                         ("ISO-8859-5", "iso8859_5"), ("UTF-7", "utf_7")):
        yield "62-" + label, declared(codec, label).encode(codec)
    latin = art62
    for cyr, lat in (("ИВАНОВА", "IVANOVA"), ("ИВАНОВ", "IVANOV"), ("ИВАН", "IVAN"), ("ПЕТРОВ", "PETROV")):
        latin = latin.replace(cyr, lat)
    yield "62-IBM037", latin.replace('encoding="WINDOWS-1251"', 'encoding="IBM037"', 1).encode("cp037")
    yield "62-KOI8-R-latin-names", latin.replace("WINDOWS-1251", "KOI8-R", 1).encode("koi8_r")
    yield "62-WINDOWS-1252-latin-names", latin.replace("WINDOWS-1251", "WINDOWS-1252", 1).encode("cp1252")

    # Files from hostile or broken software.
    laughs = '<?xml version="1.0"?>\n<!DOCTYPE rvmemploy [\n<!ENTITY l0 "ha">\n'
    for i in range(1, 10):
        laughs += '<!ENTITY l%d "%s">\n' % (i, ("&l%d;" % (i - 1)) * 10)
    laughs += "]>\n<rvmemploy><eik>&l9;</eik><contract><rowenum/></contract></rvmemploy>\n"
    yield "laughs", laughs.encode()
    yield "deep", ("<rvmemploy>" + "<a>" * 20000).encode()
    noise = random.Random(62)
    yield "noise", bytes(noise.randrange(256) for _ in range(65536))
    yield "noise-after-root", b'<?xml version="1.0"?>\n<rvmemploy>' + bytes(noise.randrange(256) for _ in range(4096))
    yield "external-entity", (
        '<?xml version="1.0"?>\n<!DOCTYPE rvmemploy [<!ENTITY x SYSTEM "file:///etc/passwd">]>\n'
        "<rvmemploy><eik>&x;</eik><contract><rowenum><egn>&x;</egn></rowenum></contract></rvmemploy>").encode()
    yield "xinclude", (
        '<?xml version="1.0"?>\n<rvmemploy xmlns:xi="http://www.w3.org/2001/XInclude">'
        '<eik><xi:include href="/etc/passwd" parse="text"/></eik><contract><rowenum/></contract></rvmemploy>').encode()
    many = "".join(' a%d="1"' % i for i in range(50000))
    yield "attributes", replace("<rvmemploy>", "<rvmemploy%s>" % many)
    yield "attributes-utf16", b"\xff\xfe" + ('<?xml version="1.0" encoding="UTF-16"?>\n<rvmemploy' + many + ">").encode("utf-16-le")


def main():
    linux_tool, windows_tool, wine_run, fixtures = map(os.path.abspath, sys.argv[1:5])
    work = tempfile.mkdtemp(prefix="rvm-check-")
    try:
        os.chdir(work)
        runs = []
        for name, data in cases(fixtures):
            with open(name + ".xml", "wb") as f:
                f.write(data)
            runs.append((name, [name + ".xml"]))
            if name in ("62", "123", "62-egn-out", "123-egn-out"):
                runs.append((name + "-as-62", [name + ".xml", "--kind", "62"]))
                runs.append((name + "-as-123", [name + ".xml", "--kind", "123"]))
        os.mkdir("a-folder.xml")
        runs.append(("missing", ["missing.xml"]))
        runs.append(("folder", ["a-folder.xml"]))
        os.mkdir("linux")
        os.mkdir("windows")

        for name, args in runs:
            with open(os.path.join("linux", name + ".out"), "wb") as out:
                code = subprocess.run([linux_tool, "check"] + args, stdout=out,
                                      stderr=subprocess.STDOUT).returncode
            with open(os.path.join("linux", name + ".rc"), "w") as rc:
                rc.write("%d\n" % code)

        win_tool = "Z:" + os.path.abspath(windows_tool).replace("/", "\\")
        with open("run.bat", "w", newline="\r\n") as bat:
            bat.write("@echo off\n")
            for name, args in runs:
                bat.write('"%s" check %s > "windows\\%s.out" 2>&1\n' % (win_tool, " ".join(args), name))
                bat.write('echo %%errorlevel%% > "windows\\%s.rc"\n' % name)
            bat.write("exit /b 0\n")
        subprocess.run([wine_run, "cmd", "/c", "run.bat"], check=True, stdout=subprocess.DEVNULL)

        differ = []
        codes = {}
        for name, _ in runs:
            with open(os.path.join("linux", name + ".rc")) as f:
                code = f.read().strip()
            codes[code] = codes.get(code, 0) + 1
            for ext in (".out", ".rc"):
                with open(os.path.join("linux", name + ext), "rb") as f:
                    a = f.read()
                with open(os.path.join("windows", name + ext), "rb") as f:
                    b = f.read()
                if ext == ".rc":
                    a, b = a.strip(), b.strip()
                if a != b:
                    differ.append(name + ext)
                    if len(differ) <= 5:
                        sys.stderr.write("--- %s%s\nLinux:\n%s\nWindows:\n%s\n" % (
                            name, ext, a.decode("utf-8", "replace")[:2000],
                            b.decode("utf-8", "replace")[:2000]))
        if differ:
            print("compare_check: %d of %d answers differ: %s" % (len(differ), 2 * len(runs), " ".join(differ[:20])))
            return 1
        print("compare_check: the Windows tool answers all %d checks as the Linux tool, byte for byte"
              " (exit codes: %s)" % (len(runs), ", ".join("%s: %d" % kv for kv in sorted(codes.items()))))
        return 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
