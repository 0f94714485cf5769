// The table of merge cases: pairs of small files with the output's exact
// bytes, shared by the merge's tests and the report's.
#pragma once

#include <string>
#include <vector>

namespace msgfile_testing::merge_cases {

// Passed as the language argument of a merge, null selects the mode in which a text the old file
// has wins over the new one: A {old} with A {new} gives A {old}. Texts the old file lacks still
// come from the new file.
const char* const update_new = nullptr;
// Naming a language takes the new file's texts for that language alone. A file without a LANGUAGE
// option counts as having this one, which is why the plain one-option rows react to it and stay
// unchanged under Deutsch/ANSI.
const char* const english = "English/ANSI";
// Version 0 of each option belongs to English/ANSI and version 1 to Deutsch/ANSI. The string is
// built at start-up, so call the case functions from a running test and not from another static
// initializer.
const std::string two_languages = "LANGUAGE {English/ANSI},{Deutsch/ANSI}\r\n";
// An option with no text before it is written after an empty line, and an empty line follows it.
// Text before an option, such as "; c", takes the place of the first empty line, but text before
// LANGUAGE is dropped.
const std::string two_languages_out = "\r\nLANGUAGE {English/ANSI},{Deutsch/ANSI}\r\n\r\n";

// Rows are brace-initialized by position, so a change to the field order has to be made in every
// table too.
struct merge_row {
  const char* input;  // what the case shows
  // The files and the output own their bytes because many rows join local strings that are gone
  // once the case function returns.
  std::string old_file;
  // Decides which options come out, their order, the spelling of their names and the rest of their
  // lines, except from a LEVEL option that END_UPD hands over to the old file.
  std::string new_file;
  // Points at string literals or is null, so it stays valid in the returned rows.
  const char* language;
  std::string output;
};

// Both update modes on files of one language.
inline std::vector<merge_row> update_mode_cases() {
  // In the escapes row, "~}" reads as a brace, "~a" as a tilde and an a, and "~|" as a bar; they
  // are written back as "~}", "~~a" and "|". In the row about the last found option, a search that
  // went on from B would meet "a {second}" first, so {first} proves that file order decides.
  return {
      {"update new keeps the old text", "A {old}\r\n", "A {new}\r\n", update_new, "\r\nA {old}\r\n\r\n"},
      {"update all takes the new text", "A {old}\r\n", "A {new}\r\n", english, "\r\nA {new}\r\n\r\n"},
      {"language names ignore case", "A {old}\r\n", "A {new}\r\n", "ENGLISH/ansi", "\r\nA {new}\r\n\r\n"},
      {"another language changes nothing", "A {old}\r\n", "A {new}\r\n", "Deutsch/ANSI", "\r\nA {old}\r\n\r\n"},
      {"old-only options are dropped", "A {a}\r\nGONE {g}\r\n", "A {a2}\r\n", update_new, "\r\nA {a}\r\n\r\n"},
      {"new-only options come whole", "A {a}\r\n", "A {a2}\r\nNEW {n}\r\n", update_new,
       "\r\nA {a}\r\n\r\n\r\nNEW {n}\r\n\r\n"},
      {"new order, spelling, preceding text and rest of line", "b {ob}\r\na {oa} ; old\r\n",
       "; first\r\nA {na} ; ra\r\n\r\n; second\r\nB {nb}\r\n", update_new,
       "; first\r\nA {oa} ; ra\r\n\r\n; second\r\nB {ob}\r\n\r\n"},
      {"the first old option of a name is used", "A {first}\r\na {second}\r\n", "A {n}\r\n", update_new,
       "\r\nA {first}\r\n\r\n"},
      {"the first old option of a name, where the one after the last found has it too",
       "A {first}\r\nB {b}\r\na {second}\r\n", "A {n}\r\nB {n}\r\nA {n}\r\n", update_new,
       "\r\nA {first}\r\n\r\n\r\nB {b}\r\n\r\n\r\nA {first}\r\n\r\n"},
      {"escapes both ways", "A {x~}y~a~|}\r\n", "A {n}\r\n", update_new, "\r\nA {x~}y~~a|}\r\n\r\n"},
      {"CRs inside a text", "A {l1\r\nl2\nl3\r}\r\n", "A {n}\r\n", update_new, "\r\nA {l1\r\nl2\r\nl3}\r\n\r\n"},
      {"an empty new file", "A {a}\r\n", "", update_new, ""},
      {"a new file without options", "A {a}\r\n", "; nothing here\r\n", update_new, ""},
      {"an empty old file", "", "; c\r\nA {a}\r\n", update_new, "; c\r\nA {a}\r\n\r\n"},
      {"the new file's last option without a line end", "A {o}", "A {n} tail", update_new,
       "\r\nA {o} tail\r\n\r\n"},
  };
}

// Languages of either file and the comma rule of version lists.
inline std::vector<merge_row> language_cases() {
  // Four languages leave room for a gap in the middle of a version list as well as at its end.
  const std::string four = "LANGUAGE {L0},{L1},{L2},{L3}\r\n";
  const std::string four_out = "\r\nLANGUAGE {L0},{L1},{L2},{L3}\r\n\r\n";
  // Versions are matched by language name, not position: with Deutsch/ANSI alone in the new file,
  // its version 0 becomes version 1 of the output, and the missing version 0 is written as {}.
  // Later gaps become bare commas, and trailing ones vanish. Old {o0},,{o2} with new {n0},,,{n3}
  // gives {o0},,{o2},{n3}, as only the last slot is both empty in the old file and filled in the
  // new.
  return {
      {"old languages, update new", two_languages + "A {e},{d}\r\n", "A {E2}\r\n", update_new,
       two_languages_out + "\r\nA {e},{d}\r\n\r\n"},
      {"old languages, update all", two_languages + "A {e},{d}\r\n", "A {E2}\r\n", english,
       two_languages_out + "\r\nA {E2},{d}\r\n\r\n"},
      {"a language of the new file only", "A {a}\r\n",
       "LANGUAGE {English/ANSI},{Francais/RIP}\r\nA {a2},{f}\r\n", update_new,
       "\r\nLANGUAGE {English/ANSI},{Francais/RIP}\r\n\r\n\r\nA {a},{f}\r\n\r\n"},
      {"update all of a later language", two_languages + "A {e},{d}\r\n", two_languages + "A {e2},{d2}\r\n",
       "DEUTSCH/ansi", two_languages_out + "\r\nA {e},{d2}\r\n\r\n"},
      {"new texts fill what the old option lacks",
       two_languages + "A {e},{d}\r\nB {eb}\r\n",
       "LANGUAGE {Deutsch/ANSI},{english/ansi}\r\nA {d2},{e2}\r\nB {db},{eb2}\r\nC {dc},{ec}\r\n", update_new,
       two_languages_out + "\r\nA {e},{d}\r\n\r\n\r\nB {eb},{db}\r\n\r\n\r\nC {ec},{dc}\r\n\r\n"},
      {"update language missing from the new file keeps the old text", two_languages + "A {e},{d}\r\n",
       "LANGUAGE {Deutsch/ANSI}\r\nA {d2}\r\n", english, two_languages_out + "\r\nA {e},{d}\r\n\r\n"},
      {"a new language goes after the old ones", two_languages + "A {e},{d}\r\n",
       "LANGUAGE {English/ANSI},{Francais/RIP}\r\nA {e2},{f2}\r\n", update_new,
       "\r\nLANGUAGE {English/ANSI},{Deutsch/ANSI},{Francais/RIP}\r\n\r\n\r\nA {e},{d},{f2}\r\n\r\n"},
      {"absent middle versions become commas", four + "OLD {o}\r\n", four + "NAME {t0},,,{t3}\r\n", update_new,
       four_out + "\r\nNAME {t0},,,{t3}\r\n\r\n"},
      {"absent trailing versions add nothing", four + "OLD {o}\r\n", four + "NAME {t0},{t1},,\r\n", update_new,
       four_out + "\r\nNAME {t0},{t1}\r\n\r\n"},
      {"merged versions keep the comma rule", four + "NAME {o0},,{o2}\r\n", four + "NAME {n0},,,{n3}\r\n",
       update_new, four_out + "\r\nNAME {o0},,{o2},{n3}\r\n\r\n"},
      {"no text for language 0", two_languages + "A {e},{d}\r\n", "LANGUAGE {Deutsch/ANSI}\r\nB {bd}\r\n",
       update_new, two_languages_out + "\r\nB {},{bd}\r\n\r\n"},
      {"the rest of a LANGUAGE line is scanned again", "A {o}\r\n",
       "LANGUAGE {English/ANSI},{Deutsch/ANSI} ; langs\r\nA {x}\r\n", update_new,
       two_languages_out + " ; langs\r\nA {o}\r\n\r\n"},
      {"a one-language LANGUAGE line is not", "A {o}\r\n", "; top\r\nLANGUAGE {English/ANSI} ; langs\r\nA {x}\r\n",
       update_new, "\r\nLANGUAGE {English/ANSI}\r\n\r\n\r\nA {o}\r\n\r\n"},
      {"an empty old file takes the new languages", "", two_languages + "A {e},{d}\r\n", update_new,
       two_languages_out + "\r\nA {e},{d}\r\n\r\n"},
      {"update new leaves an empty-named language alone", "LANGUAGE {English/ANSI},{}\r\nA {e},{x}\r\n",
       "LANGUAGE {English/ANSI},{}\r\nA {e2},{x2}\r\n", update_new,
       "\r\nLANGUAGE {English/ANSI},{}\r\n\r\n\r\nA {e},{x}\r\n\r\n"},
  };
}

// END_UPD before a LEVEL option, and what is not that marker.
inline std::vector<merge_row> end_of_updates_cases() {
  // The second version {x} has no language here, and the comment and C follow LEVEL3, so the
  // expected output shows that this part is copied as bytes and not merged.
  const std::string old_file = "A {a}\r\nEND_UPD\r\nLEVEL3 {old3},{x}\r\n; tail\r\nC {c}\r\n";
  // Starts just after the opening brace, since the head "LEVEL3 {" comes from the new file, in its
  // spelling. It must stay the exact end of old_file.
  const std::string old_tail = "old3},{x}\r\n; tail\r\nC {c}\r\n";
  // Where the marker works, the output ends as the old file does, with one line end, and the new
  // file's D is gone; where it doesn't, the usual empty line closes each option. In the
  // 24-character row, END_UPD and 17 blanks fill the limit exactly, so "; more" is not seen.
  return {
      {"the old file from the LEVEL option on", old_file, "A {a2}\r\nEND_UPD\r\nLEVEL3 {new3}\r\nD {d}\r\n",
       update_new, "\r\nA {a}\r\n\r\nEND_UPD\r\nLEVEL3 {" + old_tail},
      {"in update all too", old_file, "A {a2}\r\nEND_UPD\r\nLEVEL3 {new3}\r\nD {d}\r\n", english,
       "\r\nA {a2}\r\n\r\nEND_UPD\r\nLEVEL3 {" + old_tail},
      {"blanks, case and Ctrl-Z around the marker", old_file, "  end_upd \t\x1a\r\nlevel3 {new3}\r\n", update_new,
       "  end_upd \t\x1a\r\nlevel3 {" + old_tail},
      {"LEVEL without digits", "LEVEL {o}\r\nZ {z}\r\n", "END_UPD\r\nLEVEL {n}\r\n", update_new,
       "END_UPD\r\nLEVEL {o}\r\nZ {z}\r\n"},
      // Kept on purpose: only the first 24 characters are looked at.
      {"text after 24 characters", "LEVEL12 {o}\r\n", "END_UPD" + std::string(17, ' ') + "; more\r\nLEVEL12 {n}\r\n",
       update_new, "END_UPD" + std::string(17, ' ') + "; more\r\nLEVEL12 {o}\r\n"},
      {"no such option in the old file", "A {a}\r\n", "END_UPD\r\nLEVEL3 {new3}\r\nD {d}\r\n", update_new,
       "END_UPD\r\nLEVEL3 {new3}\r\n\r\n\r\nD {d}\r\n\r\n"},
      {"a letter after LEVEL", "LEVELX {o}\r\nD {od}\r\n", "END_UPD\r\nLEVELX {n}\r\nD {d}\r\n", update_new,
       "END_UPD\r\nLEVELX {o}\r\n\r\n\r\nD {od}\r\n\r\n"},
      {"digits then a letter", "LEVEL3A {o}\r\n", "END_UPD\r\nLEVEL3A {n}\r\n", update_new,
       "END_UPD\r\nLEVEL3A {o}\r\n\r\n"},
      {"more text beside the marker", "LEVEL {o}\r\n", "END_UPD x\r\nLEVEL {n}\r\n", update_new,
       "END_UPD x\r\nLEVEL {o}\r\n\r\n"},
      {"the marker inside a comment", "LEVEL {o}\r\n", "; END_UPD\r\nLEVEL {n}\r\n", update_new,
       "; END_UPD\r\nLEVEL {o}\r\n\r\n"},
  };
}

}  // namespace msgfile_testing::merge_cases
