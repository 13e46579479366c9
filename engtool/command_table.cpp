// What each engtool command takes and says of itself in the usage and in
// COMMAND --help.
#include "command_table.h"

#include <cstdint>

namespace {

// One entry per command, in the order the usage lists them. least and most bound the operand
// count: 0 and 0 for git-setup, 3 to 7 for merge, and SIZE_MAX where any number may follow, as
// stats takes one or more files and status takes the table and one or more PO files. An option
// spelt with a trailing '=', as --name=, takes its value in the same argument. Each details string
// ends in a newline and goes into COMMAND --help as it stands.
const std::vector<Command> kCommands = {
    {"dump",
     "[--textconv] FILE.eng",
     "the entries as text, one line each",
     {"--textconv"},
     1,
     1,
     "Each line is the entry's ID (at least four digits), a tab and its text in UTF-8,\n"
     "with \\t, \\n, \\r, \\\\, other control bytes as \\xNN, and a trailing space as \\x20.\n"
     "  --textconv  for git's diff.eng.textconv: a file the reader refuses is shown as\n"
     "              one line saying why and its bytes, and the exit code is 0\n"},
    {"build",
     "[--fold] TEXT OUT.eng",
     "the reverse of dump",
     {"--fold"},
     2,
     2,
     "Reads the text form (a bare ID line is an empty entry; a UTF-8 byte order mark,\n"
     "CRLF line ends and blank lines at the end are taken) and writes the packed ENG\n"
     "file.\n"
     "  --fold  take look-alikes outside Windows-1252 as their nearest character in it\n"
     "          (U+202F and U+2007 as U+00A0, U+2010, U+2011 and U+2212 as '-', ...;\n"
     "          engtool(1) lists them all), each line that had one listed on stderr\n"},
    {"check",
     "FILE.eng",
     "how the file differs from the packed form",
     {},
     1,
     1,
     "Exit 0: packed as the editor writes it; 1: it differs, or a recovery copy that\n"
     "a cut-short save left stands (one line each, on stdout); 2: the reader refuses\n"
     "it or it cannot be read (the reason on stderr).\n"},
    {"merge",
     "BASE OURS THEIRS [NAME [SIZE [OURS-LABEL THEIRS-LABEL]]]",
     "a three-way merge by entry ID into OURS",
     {},
     3,
     7,
     "For git: merge.eng.driver \"engtool merge %O %A %B %P %L %X %Y\". An entry\n"
     "changed on one side takes that side's text; entries appended on one side are\n"
     "kept. An entry changed differently on both sides, or appended on both, is a\n"
     "conflict: it holds both texts between markers, as git marks a text conflict\n"
     "(\"<<<<<<< OURS-LABEL\", \"=======\", \">>>>>>> THEIRS-LABEL\", SIZE characters\n"
     "long; by default ours, theirs and 7), each on a line of its own, and the exit\n"
     "code is 1. Each conflict is listed on stderr with both texts shortened; NAME is\n"
     "the file's name there. Where the table has no room for both texts, the entry\n"
     "keeps ours and theirs goes to NAME.theirs.txt. An operand that is a bare git\n"
     "placeholder (%X, %Y from a git before 2.44) counts as not given.\n"},
    {"diff",
     "[--stat] OLD.eng NEW.eng",
     "the entries that differ between two tables",
     {"--stat"},
     2,
     2,
     "By entry ID: a changed entry as a line -ID<tab>OLD TEXT and a line +ID<tab>NEW\n"
     "TEXT, an entry only NEW has as +, one only OLD has as -, texts as dump writes\n"
     "them, after the lines --- OLD.eng and +++ NEW.eng. Exit 0: the same entries;\n"
     "1: they differ; 2: trouble.\n"
     "  --stat  one line instead: how many entries changed, were added and removed\n"},
    {"stats",
     "FILE.eng...",
     "entries, empty ones, bytes used and left",
     {},
     1,
     SIZE_MAX,
     "One line per file: its entries, how many are empty, the bytes the packed table\n"
     "uses (offset table and texts with their zeros) and how many are left below\n"
     "64 KiB, the bytes 16-bit offsets reach.\n"},
    {"po-export",
     "[--name=NAME] FILE.eng [OUT.po]",
     "a gettext PO template of the entries",
     {"--name="},
     1,
     2,
     "Each entry is a message: msgctxt its ID, msgid its text, and a reference\n"
     "#: FILE.eng:ID; a text that is a printf format (as xgettext finds one in C) is\n"
     "flagged c-format. Without OUT.po the template goes to stdout.\n"
     "  --name=NAME  the table's name in the references (by default FILE.eng's own\n"
     "               name without its folders; stdin for -)\n"},
    {"po-import",
     "[OPTIONS] FILE.eng IN.po OUT.eng",
     "the translated messages into the entries",
     {"--skip-stale", "--escapes-as-is", "--formats-as-is", "--fold", "--list", "--name="},
     3,
     3,
     "Each translated message (msgstr not empty, not fuzzy) replaces its entry's text.\n"
     "Its msgctxt names the entry; without one, its reference FILE.eng:ID does, when\n"
     "it names one entry of FILE.eng.\n"
     "  --skip-stale     a message whose msgid no longer matches its entry is a\n"
     "                   warning, that entry keeps its text, and the rest is imported\n"
     "  --escapes-as-is  take a msgstr with backslash sequences its msgid lacks (\\\\\n"
     "                   for \\, \\a spelt out) as it is, instead of refusing it\n"
     "  --formats-as-is  take a msgstr whose printf directives (%s, %d, %1$s) do not\n"
     "                   match its msgid's as it is, instead of refusing it\n"
     "  --fold           take look-alikes outside Windows-1252 as their nearest\n"
     "                   character in it (as build --fold), each listed on stderr\n"
     "  --list           list each message left out (fuzzy, untranslated, stale) and\n"
     "                   each entry without a message, and every error, none cut short\n"
     "  --name=NAME      the table's name in the references (as po-export --name)\n"},
    {"git-setup",
     "[--global]",
     "git's diff and merge drivers and merge tool for ENG files",
     {"--global"},
     0,
     0,
     "Writes diff.eng.textconv and cachetextconv, merge.eng.name and driver, and\n"
     "mergetool.engtool.cmd and trustExitCode into the repository's git config, each\n"
     "only when it does not hold that value yet, and says what it changed. Checks that\n"
     "git sends the repository's ENG files to them (.gitattributes: *.eng diff=eng\n"
     "merge=eng) and prints the line when it does not; it writes no .gitattributes.\n"
     "  --global  into your own git config, for every repository of yours\n"},
    {"mergetool",
     "BASE LOCAL REMOTE MERGED",
     "a merge in your editor, for git mergetool",
     {},
     4,
     4,
     "For git: git mergetool --tool=engtool (engtool git-setup sets it up). The three\n"
     "tables merged by entry ID into a text of dump lines, each conflict's two lines\n"
     "between conflict markers, opened in $GIT_EDITOR, $EDITOR, editor or vi; then\n"
     "built into MERGED. While it does not build, every error is listed and you are\n"
     "asked to edit it again. Exit 0: MERGED holds the merge; 1: you gave up, and\n"
     "MERGED is as it was.\n"},
    {"status",
     "[--json] FILE.eng PO...",
     "what each PO file would translate, and its size",
     {"--json"},
     2,
     SIZE_MAX,
     "One line per PO file: the entries a po-import would translate, the messages it\n"
     "would leave out (fuzzy, untranslated, stale) or refuse, the entries with no\n"
     "message, and the bytes the translated table would take of the 64 KiB the\n"
     "offsets reach. Nothing is written; exit 0 whatever the counts, 2 when a file\n"
     "cannot be read.\n"
     "  --json  a JSON array instead, an object per PO file\n"},
};

} // namespace

// Returns the same table on every call. The reference stays valid for the whole run, and the table
// cannot be changed through it. Because kCommands is a namespace-scope object with dynamic
// initialization, a call from another file's static initializer may run before it is built, so
// call this from main or later.
const std::vector<Command> &Commands()
{
    return kCommands;
}
