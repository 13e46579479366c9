#!/usr/bin/env python3
"""Every ctest pattern, label, build target and GoogleTest filter that the
README, the engtool guide and bench/README.md give must match something in
this build, so that a command copied from them never runs nothing.

Arguments: SOURCE_DIR BUILD_DIR CTEST CMAKE."""

import re
import shlex
import subprocess
import sys

PAGES = ["README.md", "ENGTOOL.md", "bench/README.md"]


def commands(source):
    """Yields (page, line number, words) for each shell line on the pages
    that runs ctest or cmake --build or a test program."""
    for page in PAGES:
        with open("%s/%s" % (source, page), encoding="utf-8") as f:
            for number, line in enumerate(f, 1):
                text = line.split("  #")[0].strip()
                text = re.sub(r"^.*?`(?=(ctest|cmake|build/)\b)", "", text)
                text = text.split("`")[0]
                if not re.match(r"(ctest|cmake --build|build/|DISPLAY=\S+ (ctest|build/))", text):
                    continue
                for part in re.split(r"\s*(?:&&|;|\|)\s*", text):
                    try:
                        words = shlex.split(part)
                    except ValueError:
                        words = part.split()
                    if words:
                        yield page, number, words


def option_values(words, names):
    for i, word in enumerate(words):
        if word in names and i + 1 < len(words):
            yield word, words[i + 1]
        for name in names:
            if name.startswith("--") and word.startswith(name + "="):
                yield name, word[len(name) + 1:]


def main():
    source, build, ctest, cmake = sys.argv[1:5]
    faults = []
    checked = 0
    help_text = subprocess.run([cmake, "--build", build, "--target", "help"], capture_output=True,
                               text=True).stdout
    targets = set(re.findall(r"^\.\.\. (\S+)", help_text, re.M))
    for page, number, words in commands(source):
        where = "%s:%d: %s" % (page, number, " ".join(words))
        words = [w for w in words if not re.match(r"^[A-Z_]+=", w)]
        if not words:
            continue
        if words[0] == "ctest":
            for option, value in option_values(words, ["-R", "-L", "-LE"]):
                listed = subprocess.run([ctest, "--test-dir", build, "-N", option, value], capture_output=True,
                                        text=True).stdout
                found = re.search(r"Total Tests: (\d+)", listed)
                checked += 1
                if not found or found.group(1) == "0":
                    faults.append("%s: ctest %s %s matches no test" % (where, option, value))
        elif words[:2] == ["cmake", "--build"]:
            if "--target" in words:
                for name in words[words.index("--target") + 1:]:
                    if name.startswith("-"):
                        break
                    checked += 1
                    if name not in targets:
                        faults.append("%s: no target %s" % (where, name))
        elif words[0].startswith("build/"):
            program = words[0][len("build/"):]
            name = program.rsplit("/", 1)[-1]
            checked += 1
            if name not in targets:
                faults.append("%s: no target %s builds %s" % (where, name, words[0]))
                continue
            for _, value in option_values(words, ["--gtest_filter"]):
                listed = subprocess.run(["%s/%s" % (build, program), "--gtest_list_tests",
                                         "--gtest_filter=" + value], capture_output=True, text=True).stdout
                if not re.search(r"^  \S", listed, re.M):
                    faults.append("%s: --gtest_filter=%s matches no test" % (where, value))
    for fault in faults:
        print(fault)
    if not checked:
        print("no command found on the pages: the reading of them is broken")
        return 1
    print("%d names checked, %d match nothing" % (checked, len(faults)))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
