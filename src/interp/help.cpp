// interp/help.cpp: the built-in manual. The command "?" offers a menu of numbered sections and
// prints the one chosen; menu entry 15 and "kalc -help" write sections 1 to 14 into a file.
#include <cerrno>
#include <iostream>
#include <sstream>
#include <string>

#include "factbase/numtext.h"
#include "factbase/safefile.h"
#include "interp/kalcmod.h"
#include "interp/kalcmod_internal.h"

namespace KalcModule {
namespace {
// Where PUT writes: -1 is standard output, 1 the help file's text being built.
int helpFileNo = -1;
// Holds the help text that putAllOfHelpToFile builds while helpFileNo is 1. It is emptied before
// and after each use, so a second write starts clean and the whole text is not kept in memory
// between requests.
std::ostringstream helpFile;

// The lines putHelp prints before asking for a number. Entry numbers 0 to 16 are the values
// putHelpPart switches on. Adding a section therefore means changing four things together: this
// menu, that switch, the upper bound 16 in putHelp, and the 1 to 14 loop in putAllOfHelpToFile.
const char* const menu[] = {
    "Welcome to 'help' for KALC.",
    "Please type the number for kind of help wanted:",
    "  0. Types and literals",
    "  1. File input/output",
    "  2. Basic relation operations",
    "  3. Other relation operations",
    "  4. Set operations",
    "  5. Other set operations",
    "  6. Number operations",
    "  7. String operations",
    "  8. Boolean operations",
    "  9. Precedence",
    " 10. Statements",
    " 11. Other operations",
    " 12. Options",
    " 13. Limits on sizes",
    " 14. Version",
    " 15. Output file containing all help info",
    " 16. None (quit help)",
};

// The sections, line by line; section 13 and 14 carry numbers and are built where written.
// 0. Types and literals
const char* const section0[] = {
    "Kalc has three major types: relations, sets and strings",
    "",
    "Within strings, there are two sub-types: numbers and booleans",
    "",
    "String literals must be quoted",
    "Number literals are written as integers or in",
    "   floating point notation",
    "Boolean literals are 'true' and 'false'",
    "Strings with number (or boolean) values can be",
    "   treated as numbers (or as booleans)",
};

// 1. File input/output
const char* const section1[] = {
    "Kalc input/output commands",
    "",
    "Kalc input commands:",
    "   getdb F              Read RSF factbase from file F",
    "   adddb F              Add new tuples to factbase from file F",
    "   readdb F  (obsolete) Read (compressed) RSF factbase from file F",
    "   getta F              Read TA factbase from file F",
    "   addta F              Add more TA to date base from file F",
    "   getset s [F [D]]     Read  set s [from file F [in dir D]]",
    "",
    "Kalc output commands:",
    "   putdb F              Write RSF factbase to file F",
    "   writedb F (obsolete) Write factbase (compressed) to file F",
    "   relToFile R F        Write rel R to file F",
    "   appendRelToFile R F  Append rel R to file F",
    "   putta F              Write TA factbase to file F",
    "   putset s [F [D]]     Write set s [to file F [in dir D]]",
    "   put msg              Print message msg",
    "",
    "The file format for relations for get/put is ASCII triples, eg,",
    "      R a b   where R relates a to b (this format is called 'RSF').",
    "The file format for sets is blank-separated strings.",
    "Beware that the read/write (compressed) format isn't portable.",
    "",
    "When TA is read in, attributes are treated as relations (with @_",
    "added as a prefix).  The relations and attributes at the scheme level",
    "have $_ prepended to their names.",
};

// 2. Basic relation operations
const char* const section2[] = {
    "Kalc relation operators:",
    "   R1 + R2              Union of relations",
    "   R1 - R2              Difference of relations",
    "   R1 ^ R2              Intersection of relations",
    "   R1 o R2              Relational composition [replaces '*']",
    "   inv R                Inverse of R",
    "   s . R                Project set s through rel R [was *]",
    "   R . s                Project set s thru rel R backwards [was *]",
    "   R+                   Transitive closure of R",
    "   R*                   Reflective transitive closure of R",
    "   R1 cmp R2            cmp is == [or =], ~=, <, <=, >, >=",
    "   stc R                Symmetric trans. closure of R",
    "   EMPTYREL             The empty relation",
    "   # R                  Cardinality (number of tuples) of R",
    "   dom R                Domain of R (a set)",
    "   rng R                Range of R (a set)",
    "   ent R                Range + domain of R (all entities in R)",
    "   id s                 Identity relation on set s",
    "   DOM                  Domain of all rel's in factbase (a set)",
    "   RNG                  Range of all rel's in factbase (a set)",
    "   ENT                  Range + domain of all relations (a set)",
    "   ID                   The identity relation (based on ENT)",
    "   s outdegree R        Outdegree of R, limited to set s",
    "   s indegree R         Indegree of R, limited to set s",
    "   head R               Head of R, eg (x y) in R produces ((x R y) head y)",
    "   tail R               Tail of R, eg (x y) in R produces (x tail (x R y))",
    "   rel2tripleset R      Make R in to a set, eg (x y) produces (x R y)",
    "   triple2relname       Given '(x R y)' produce 'R'",
    "",
};

// 3. Other relation operations
const char* const section3[] = {
    "Other relation commands:",
    "   relnames             Print the names of relations",
    "   delrel R             Remove R's tuples factbase",
    "   listdb               Print entire set of relational tuples",
    "   sample R [b [n] ]    Print sample from R.  Begin with",
    "                          number b (default 1) & print n (10)",
    "   slice s              Remove tuples that reference other than s",
    "   wslice s             Remove tuples that do not reference s",
    "   delset s             Remove tuples from factbase that reference s",
    "   delsetset s t        Remove tuples with source from s and target from t",
    "   deldups              Delete any duplicate tuples in factbase",
    "   dbsize               Number of tuples in factbase",
    "   cleardb              Delete all relations",
};

// 4. Set operations
const char* const section4[] = {
    "Kalc set operators:",
    "   s1 + s2              Union of sets",
    "   s1 - s2              Difference of sets",
    "   s1 ^ s2              Intersection of sets",
    "   s1 cmp s2            cmp is == [or =], ~=, <, <=, >, >=",
    "   # s                  Cardinality (number of elements) of s",
    "   s1 X s2              Cross product s1 X s2 (a relation)",
    "   { e1, e2, ... }      Construct set containing e1, e2, ...",
    "   EMPTYSET             The empty set.  You can use { } instead",
    "   pick s               Pick a value (a string) from s",
    "   total s              Total of elements in s",
    "   avg s                Average of elements in s",
    "   min s                Minimum of elements in s",
    "   max s                Maximum of elements in s",
    "   prefix Q s           Set of items in s with prefix Q",
    "   suffix s Q           Set of items in s with suffix Q",
};

// 5. Other set operations
const char* const section5[] = {
    "Other set commands:",
    "   setnames             Print the names of set variables",
    "   sample s [b [n] ]    Print sample from s.  Begin with",
    "                          number b (default 1) & print n (10)",
    "   clearsets            Delete all sets",
    "   addprefix Q s        Add prefix Q to items in set s",
    "   addsuffix s Q        Add suffix Q to items in set s",
    "   addprefixrel Q s     Add prefix Q to rel names in set s",
    "   addsuffixrel s Q     Add suffix Q to rel names in set s",
    "   addprefixdb Q s      Add prefix Q to src & trg of rel names in set s",
    "   addprefixsrc Q s     Add prefix Q to src of rel names in set s",
    "   addsuffixsrc s Q     Add suffix Q to src of rel names in set s",
    "   addprefixtrg Q s     Add prefix Q to trg of rel names in set s",
    "   addsuffixtrg s Q     Add suffix Q to trg of rel names in set s",
    "   delprefix Q s        Delete prefix Q to items in set s",
    "   delsuffix s Q        Delete suffix Q to items in set s",
    "   delprefixrel Q s     Delete prefix Q to rel names in set s",
    "   delsuffixrel s Q     Delete suffix Q to rel names in set s",
    "   delprefixsrc Q s     Delete prefix Q to src of rel names in set s",
    "   delsuffixsrc s Q     Delete suffix Q to src of rel names in set s",
    "   delprefixtrg Q s     Delete prefix Q to trg of rel names in set s",
    "   delsuffixtrg s Q     Delete suffix Q to trg of rel names in set s",
    "   duplicate s          Creates new set with elements e.dup for",
    "                           each element e of s, with same",
    "                           connecting relations as in s",
    "   [s] grep pattern     Searches for pattern in set s (experimental)",
    "   [s] in root          Descendents of given root (experimental)",
    "   [s] is class         Nodes which are $INSTANCE of class (exptal)",
};

// 6. Number operations
const char* const section6[] = {
    "Kalc number operators:",
    "   n1 + n2              Addition",
    "   n1 - n2              Subtraction",
    "   n1 * n2              Multiplication",
    "   n1 / n2              Real division",
    "   n1 div n2            Truncating division",
    "   n1 mod n2            Modulo",
    "   n1 cmp n2            Compare: cmp is == [or =], ~=, <, <=, >, >=",
};

// 7. String operations
const char* const section7[] = {
    "Kalc string operators",
    "   S1 cat S2            Catenate strings S1 and S2",
    "   S1 cmp S2            Compare: cmp is == [or =], ~=, <, <=, >, >=",
    "   s :                  Out edges from node s",
    "   : s                  In edges to node s",
};

// 8. Boolean operations
const char* const section8[] = {
    "Kalc boolean operators:",
    "   b1 and b2            Conjunction",
    "   b1 or b2             Disjunction",
    "   not b                Boolean negation",
};

// 9. Precedence
const char* const section9[] = {
    "Levels of precedence are, from low to high (most binding):",
    "   and",
    "   or",
    "   cmp                     (==, ~=, <, <=, >, >=)",
    "   + - cat                 (additions)",
    "   * X ",
    "   prefixOperators         (inv dom rng ent - not ~ # pick $)",
    "   suffixOperators         (*, +, ie, transitive closure)",
    "",
    "Parentheses (...) can be used to specify order of operations",
};

// 10. Statements
const char* const section10[] = {
    "Statements:",
    "   x := expn            Assign expn to variable x (an identifier)",
    " $ x := expn            Assign expn to variable whose name is in x",
    "       (The 'x = expn' form is considered to be obsolete.)",
    "",
    "   if expn then        Cascaded 'if' statement, with optional",
    "       statements      'elsif' and 'else' clauses",
    "   {elsif expn then",
    "       statements}",
    "   [else",
    "       statements]",
    "   end if",
    "",
    "   loop                Loop statement, stopped by 'exit'",
    "       statements",
    "   end loop",
    "",
    "   for e in s          Repeat with each element e from set s",
    "       statements           (exits are supported)",
    "   end for",
    "",
    "   exit                Exit from loop/for",
    "   exit when expn      Exit from loop/for when expn is true",
    "   return              Return from current Kalc script",
    "   quit                Quit (halt Kalc)",
};

// 11. Other operations
const char* const section11[] = {
    "Other Kalc commands:",
    "    varnames            List of all relation, set and string variables",
    "   $ str                String 'str' is taken as a variable's name",
    "                        If value is integer i, evaluates to arg i",
    "   $i                   Value of parameter i, i is 0, 1, 2 ...",
    "   $n                   Number of parameters",
    "   getenv s             Get environment value s",
    "   sysexec s            Execute shell command s. Value is return code",
    "   sysexec2 s           Exec shell command s. Value is Std output. 1 line",
    "   expn                 The value of expn (expression) is printed",
    "   exec F p1 ...        Exec file F (Kalc script) with parameters p1 ...",
    "   randdb t r n         Generate t tuples with r relations and",
    "                             n nodes.",
    "   ?                    Print the help menu",
    "   reset                Restart (clear relations and variables)",
    "",
    "Use '\\' in last column to extend commands across line boundaries",
};

// 12. Options
const char* const section12[] = {
    "Setting Kalc options:",
    "     option Q    Set option Q",
    "The options that can be set include:",
    "     timing      Print time to complete each operation",
    "     echo        Echo each command (useful for tracing scripts)",
    "     debug       Interpret 'debug comand' as 'command' (default off)",
    "     verbal      Print out extra info during commands",
    "     progress    Show progress on large operations (verbose)",
    "     optimize    Run fast (default)",
    "     heapsort    Use older sort (new pigeon hole sort is faster)",
    "     dumpsets    Dump all sets and set variables (sets)",
    "     dumpnames   Dump all stored names (storage)",
    "The first six of these are",
    "turned off using 'no', as in 'option notiming'.",
    "The heapsort option can be turned off by 'option pigeonsort'",
    "The original slow operations can be turned on by 'option nosort'",
};

// Printed in order by putVersion as the body of section 14. A line that starts with spaces
// continues the note above it rather than starting a new one.
const char* const versionNotes[] = {
    "V36: First version with set variables and the 'put' command",
    "V37: Added transitive closure (R+) and reflexive transitive closure (R*)",
    "V38: Relation names may be used as elements of sets",
    "V39: Added 'dom', 'rng' and 'ent'",
    "V40: Added 'getset' and 'putset' for reading and writing sets",
    "V41: Faster composition: tuples are sorted before they are merged",
    "V42: Added 'exec' to run Kalc scripts, with parameters $1, $2, ...",
    "V43: Added '$n', the number of script parameters",
    "V44: Added 'if' statements with 'elsif' and 'else'",
    "V45: Added 'loop' statements, 'exit' and 'exit when'",
    "V46: Added 'for e in s' to repeat statements for each element of a set",
    "V47: Added 'return' from a script",
    "V48: Script names given to kalc are looked up on the KALC_LIB path",
    "V49: Added 'option timing' and 'option echo'",
    "V50: Added string variables and the 'cat' operator",
    "V51: Added number operations: + - * / div mod",
    "V52: Added boolean operations: and, or, not",
    "V53: Added 'getta' and 'putta' for TA factbases",
    "       (attributes become relations named with the prefix @_)",
    "V54: Relations and attributes of the TA scheme get the prefix $_",
    "V55: Added 'listdb', 'dbsize' and 'relnames'",
    "V56: Added 'delrel' and 'deldups'",
    "V57: Added 'slice', 'wslice' and 'delset'",
    "V58: Added 'writedb' and 'readdb' for the compressed format",
    "V59: Names are kept in one hash table, so factbases load faster",
    "V60: Added 'addprefix' and 'addsuffix' and their 'del' forms",
    "V61: Added renaming of relations, sources and targets by prefix",
    "       and suffix ('addprefixrel', 'delsuffixtrg' and the like)",
    "V62: Added 'sample' for relations and sets",
    "V63: Added 'id s', 'ID', 'DOM', 'RNG' and 'ENT'",
    "V64: Added the cross product 's1 X s2'",
    "V65: Added 'outdegree' and 'indegree'",
    "V66: Added 'total', 'avg', 'min' and 'max' of sets of numbers",
    "V67: Added the 'prefix' and 'suffix' subsets of sets",
    "V68: Added 'option verbal' and 'option progress'",
    "V69: The 'x = expn' assignment is obsolete and gives a warning;",
    "       use 'x := expn'",
    "V70: TA strings longer than 255 characters are kept whole",
    "V71: Added INCLUDE files to TA input",
    "V72: Added 'stc', the symmetric transitive closure",
    "V73: Added 'getenv' and 'sysexec'",
    "V74: Added 'sysexec2', whose value is the first line of the output",
    "V75: Added 'relToFile' and 'appendRelToFile'",
    "V76: Added 'head', 'tail', 'rel2tripleset' and 'triple2relname'",
    "V77: Added 'duplicate' for a set and its connecting relations",
    "V78: Added 'option debug' and the 'debug' prefix for commands",
    "V79: Tuples and names are no longer limited by fixed table sizes:",
    "       the tables grow as needed (see 'Limits on sizes')",
    "V80: New pigeon hole sort; the older sorts remain as options",
    "V81: Composition, closure and deldups use the pigeon hole sort",
    "V82: Added 'randdb' to generate factbases for testing",
    "V83: Added '$ x := expn', assignment to the variable named in x",
    "V84: Added 'grep', 'in' and 'is' for sets (experimental)",
    "V85: Added 'puttac' and 'gettac', a compressed image of the factbase",
    "V86: Added 'EMPTYREL', 'EMPTYSET' and '{ e1, e2, ... }'",
    "V87: Added the containment tree display 'show'",
    "V88: Added tables of contents for containment trees",
    "V89: Added the 'query' mode at the '@>' prompt",
    "V90: Added 'eval' for programs that embed Kalc",
    "V91: The help text can be written to a file: kalc -help",
    "V92: Temporary relations are deleted faster",
    "V93: Set files may hold quoted names with escapes such as \\n",
    "V94: Edges can be used as entities; added 's :' and ': s'",
};

// What this build has beyond the sections above, one line each; section 14 ends with them.
const char* const buildFeatures[] = {
    "This build's further commands and options:",
    "Command line (see also 'kalc --help'):",
    "   kalc --strict ...    Stop at the first error message, exit status 1",
    "   kalc --help          Print a short usage text",
    "   kalc --version       Print the version number",
    "   kalc -help           Write all of this help into the file kalc-help",
    "At the prompt:",
    "   if/loop/for ...      At a terminal, continued with '.. ' to its end line",
    "Files:",
    "   puttac F             Write the factbase as a compressed image to F",
    "   gettac F             Read a compressed image from file F",
    "   ogetdb F             Read RSF factbase from F (older reader)",
    "   oadddb F             Add tuples from RSF file F (older reader)",
    "   oputdb F             Write RSF factbase to F (older writer)",
    "   ogetta F             Read TA factbase from F (older reader)",
    "   oaddta F             Add more TA from file F (older reader)",
    "   oputta F             Write TA factbase to F (older writer)",
    "   putdot R F           Write relation R as a Graphviz DOT picture to F",
    "   putdotset s F        Write the relations named in set s as one DOT picture",
    "   putdottree E F [D]   Write the contain tree below E as DOT (to depth D)",
    "   puttsv F             Write all tuples as tab-separated triples to F",
    "   puttsv R F           Write relation R (or the relations in set s) as TSV",
    "   gettsv F             Read tab-separated triples (TSV) from F",
    "   addtsv F             Add tab-separated triples (TSV) from F",
    "   putview F [show s] [place p] [root E]",
    "                        Write one HTML page to F: the contain tree beside a",
    "                        dependency matrix of the relations in s (default: all",
    "                        but contain, $INSTANCE and @_ attributes), entities",
    "                        placed under others by the relations in p, below E",
    "Containment tree display (the relation contain):",
    "   show E               Show entity E (or relation E, or each of set E)",
    "   oshow E              Show entity E in the older form",
    "   showtree [E] [D]     Show the tree below E (or each of set E) to depth D",
    "   showedge E1 E2       Show the edges between the subtrees of E1 and E2",
    "   interact E1 R E2     Show the R edges between the subtrees of E1 and E2",
    "   showoption [W]       Show or set what the displays include:",
    "                          + layout, - layout, + A, - A (hide attribute A),",
    "                          showlabel, noshowlabel, showbrackets, noshowbrackets",
    "   puttoc F             Write the whole tree as a table of contents to F",
    "   gettoc F             Read a table of contents from F into contain",
    "Other commands and operators:",
    "   exitstatus N         End the run like quit; kalc exits with status N",
    "   shellquote s         The text s as one word of a shell command",
    "   relname X            Declare X a relation name (no tuples yet)",
    "   delsetsetkeep s t R  Like delsetset s t, but keep the tuples of R",
    "   clearset s           Forget set variable s",
    "   clearstring x        Forget string variable x",
    "   clearstrings         Forget all string variables",
    "   stringnames          The set of the names of string variables",
    "Further options:",
    "     trace       The same as echo (notrace: noecho)",
    "     unixsort    Accepted for older scripts; changes nothing",
    "     dumphash    Dump statistics of the name table",
    "     dumpropes   Dump the long strings",
    "     dumpparams  Dump the parameters of running scripts",
};

// One line of standard input, without its line end; empty at the end of input.
std::string readLine() {
  // Starts empty, so an answer read at the end of input comes back as an empty string.
  std::string line;
  // When getline fails, the line is cleared so nothing partial is returned. The callers then see
  // an empty answer. putHelp turns it into -1 and leaves help. putAllOfHelpToFile passes the empty
  // name on to safeFile::open.
  if (!std::getline(std::cin, line)) line.clear();
  return line;
}

// Templated on the array size N, so the range-for visits exactly the table's entries with no
// separate count to keep in step. It accepts only real arrays, not pointers to their first
// element.
template <size_t N>
void putLines(const char* const (&lines)[N]) {
  // Each line goes through PUT, so the same tables feed either the screen or the help file,
  // depending on helpFileNo at the time of the call.
  for (const char* line : lines) PUT(line);
}

// Section 13 is built by code instead of a table because it writes the current values of the
// constants strSize and maxTokens into its text.
void putLimits() {
  PUT("Limits on Sizes in Kalc");
  PUT("");
  PUT("As of January 1998, many data sizes are dynamically increased to");
  PUT("up to the maximum available memory.");
  PUT("The dynamically adjusted sizes are for:");
  PUT("       Number of tuples");
  PUT("       Number of names");
  PUT("          (Along with internal tables using for sorting, etc.)");
  PUT("Sizes which are statically fixed are:");
  // The number is converted with std::to_string and joined to the line, so a changed strSize shows
  // up here without editing the text.
  PUT("       Maximum length of name; strSize=" + std::to_string(strSize) +
      " bytes, can increase to 256 at most");
  // The value of maxTokens is printed in the same way as strSize above.
  PUT("       Maximum tokens on a source Kalc line; maxTokens=" + std::to_string(maxTokens));
}

// Section 14 is written in this order: a heading, the version number, the version notes, a blank
// line, the build's further features, and a closing note. Every line goes through PUT.
void putVersion() {
  PUT("Kalc Version");
  PUT("");
  // Uses the same version value that --version prints and that heads the help file.
  PUT("This documents version " + std::to_string(version) + " of Kalc");
  putLines(versionNotes);
  PUT("");
  putLines(buildFeatures);
  PUT("");
  PUT("Kalc is written and kept up by its own developers; report faults");
  PUT("and wishes to whoever gave you this copy.");
}
}  // namespace

// Sends each line to standard output when helpFileNo is -1. Every other value appends the line to
// helpFile. Each line gets its own newline in both cases.
void PUT(const std::string& line) {
  if (helpFileNo == -1)
    std::cout << line << "\n";
  else
    helpFile << line << "\n";
}

void putHelp() {
  // Resets the target to standard output before the menu, so the chosen section prints on the
  // screen.
  helpFileNo = -1;
  for (const char* line : menu) std::cout << line << "\n";
  // The flush makes the prompt appear before readLine blocks waiting for input.
  std::cout << "Type number: " << std::flush;
  // The answer comes from the terminal even when "?" stands in a script.
  const std::string answer = readLine();
  long long choice = -1;
  // Anything that is not an integer from 0 to 16 becomes -1. Examples: "3" selects section 3, "17"
  // and "x" become -1, and an empty answer at the end of input also becomes -1. Both -1 and 16
  // reach putHelpPart's default case and leave help.
  if (!numText::isInteger(answer, &choice) || choice < 0 || choice > 16) choice = -1;
  // A blank line separates the menu and its answer from the section that follows.
  std::cout << "\n";
  // A choice of 15 goes on to putAllOfHelpToFile with an empty name, which then asks for the file
  // name on standard input.
  putHelpPart(static_cast<int>(choice));
}

// Cases 0 to 12 print fixed tables, and 13 and 14 build their text in code. Because all output
// goes through PUT, this same switch serves both the screen and the help file.
void putHelpPart(int number) {
  switch (number) {
    case 0:
      putLines(section0);
      break;
    case 1:
      putLines(section1);
      break;
    case 2:
      putLines(section2);
      break;
    case 3:
      putLines(section3);
      break;
    case 4:
      putLines(section4);
      break;
    case 5:
      putLines(section5);
      break;
    case 6:
      putLines(section6);
      break;
    case 7:
      putLines(section7);
      break;
    case 8:
      putLines(section8);
      break;
    case 9:
      putLines(section9);
      break;
    case 10:
      putLines(section10);
      break;
    case 11:
      putLines(section11);
      break;
    case 12:
      putLines(section12);
      break;
    // Sections 13 and 14 hold numbers that are filled in when written, so they are functions
    // rather than tables.
    case 13:
      putLimits();
      break;
    case 14:
      putVersion();
      break;
    // Passes an empty name so the user is asked for one. The bool result is dropped here; failures
    // are reported by putAllOfHelpToFile's own messages.
    case 15:
      putAllOfHelpToFile("");
      break;
    // Covers 16, the -1 that putHelp gives for a bad answer, and any other number passed in.
    default:
      std::cout << "Exiting from Help\n";
      break;
  }
}

// Writes the heading and sections 1 to 14 into the named file, asking for a name when it is empty.
// Returns true only when the file was opened, written and finished.
bool putAllOfHelpToFile(const std::string& name) {
  std::string file = name;
  // An empty name means the name is asked for on standard input. An empty answer there is not
  // asked for again.
  if (file.empty()) {
    std::cout << "Give name of file to receive help info: " << std::flush;
    file = readLine();
  }
  // The text is built whole, then written like every other file: through a temporary put in
  // place only when every write succeeded, so a full disk leaves the old file, not a fragment.
  safeFile::Output out;
  // The file is opened before any text is built, so a name that cannot be opened costs no work and
  // leaves helpFileNo untouched.
  if (!safeFile::open(file, out)) {
    // errno is saved at once, before the writes to std::cerr can change it, so the reason line
    // describes the failed open.
    const int why = errno;
    std::cerr << "***Error: Can't open file '" << file << "'\n" << safeFile::reasonLine(why);
    return false;
  }
  // Empties any earlier contents, then points PUT at helpFile for the heading and the sections
  // that follow.
  helpFile.str("");
  helpFileNo = 1;
  PUT("KALC: SUMMARY OF FEATURES");
  PUT("");
  PUT("    Kalc Version " + std::to_string(version));
  // Only sections 1 to 14 are written. Section 0 is left out, and 15 and 16 are menu actions, not
  // text; 15 would call this function again.
  for (int i = 1; i <= 14; ++i) {
    PUT("");
    // The number is written straight into helpFile, not through PUT, so no newline follows it. It
    // joins the section's first line, for example "3. Other relation commands:".
    helpFile << i << ". ";  // the section's first line follows its number
    putHelpPart(i);
  }
  // Restored before writing, so any later PUT from the menu goes to the screen again.
  helpFileNo = -1;
  // The text is copied out and the buffer emptied, so the stream no longer holds the help text
  // once it is on its way to the file.
  const std::string text = helpFile.str();
  helpFile.str("");
  // Finished here, so the file is complete whatever the program does next.
  if (!safeFile::finish(out, safeFile::write(out, text.data(), text.size()))) {
    std::cerr << "***Error: Can't write file '" << file << "'\n" << safeFile::reasonLine(out.error);
    return false;
  }
  // Reached only when open, write and finish all succeeded, so this message means the file is
  // complete.
  std::cout << "   Wrote 'help' info to file '" << file << "'\n";
  return true;
}
}  // namespace KalcModule
