// How strongly each of a set of names (encoders' friendly names) is
// recommended, kept in a text file of "name,word" lines that users edit by
// hand. Asking for an unknown name adds it as General, so a saved file lists
// every name asked; a save reads the file again and keeps every line it
// holds then, so that what a user wrote while the program ran stays.
//
// Threads: none of its own; the owner uses a list on one thread.
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>

#include "graphery_export.h"
#include "koArray.h"
#include "koHash.h"
#include "koObject.h"
#include "koString.h"

class GRAPHERY_API vzNamePriorityList : public koObject {
  KO_CLASS_INFO(vzNamePriorityList, koObject)

 public:
  enum PriorityEnum { RecommendedPriority = 0, GeneralPriority = 1, UnRecommendedPriority = 2 };

  vzNamePriorityList();
  vzNamePriorityList(const vzNamePriorityList& other);
  vzNamePriorityList& operator=(const vzNamePriorityList& other);
  ~vzNamePriorityList() override;

  // Reads a priority file (lines end at LF, CR LF or a lone CR); false, the
  // list left as it was, when no file stands there, and when one stands
  // that cannot be read or is no 8-bit text (UTF-16, NUL bytes): that one
  // is said in the log and no save replaces it. Lines that give no entry
  // (comments and blank lines aside: no known word, a name read before,
  // over 1023 characters, past the 4096th name) are counted in the log,
  // with the first of them; a save keeps them.
  bool load(const koString& path);
  // Replaces the file whole, under the file's lock, through a symbolic link
  // to the file it names, with the file as it stands then (read again: the
  // user may have edited it since the load): every line where it stood and
  // with its own line end, but for the first line of each name whose
  // priority was set or removed here since the load (rewritten as
  // "name,word", or left out); then a "name,word" line per name set here,
  // or asked for and not read by the load, that no line lists, ending as
  // the file's first line does (CR LF when it has none). A name read by
  // the load whose line the user removed stays removed. False when it
  // cannot be written (errno says why), is the file the last load could
  // not read, or is no 8-bit text or unreadable now: that file is left as
  // it is and the log says why.
  bool save(const koString& path) const;

  // The file `fileName` of the host program's directory. Where that file
  // cannot be written (an installed program), saving writes the user's
  // configuration directory ($XDG_CONFIG_HOME/Kestova) instead, and loading
  // reads that copy while it exists. Saving writes nowhere after a load
  // that could not read the file it found, and says in the log when it
  // could write neither file.
  bool loadFromProgramDirectory(const koString& fileName);
  bool saveToProgramDirectory(const koString& fileName) const;

  // An unknown name is appended as GeneralPriority.
  PriorityEnum getPriority(const koString& name);
  void setPriority(const koString& name, PriorityEnum priority);
  void removePriority(const koString& name);
  // Empties the list: a save leaves out the lines of its names.
  void removeAllPriorities();

  unsigned getNumNames() const { return _names.getSize(); }
  const koString& getName(unsigned i) const { return _names[i]; }

  // The file's word for a priority, and the priority of a word (compared
  // without case); false for another word.
  static const char* priorityWord(PriorityEnum priority);
  static bool parsePriorityWord(const char* word, PriorityEnum& priority);

 private:
  bool indexOf(const koString& name, unsigned& index) const;
  void append(const koString& name, PriorityEnum priority);

  koArray<koString> _names;  // in the order added or read; unique
  koArray<int> _priorities;  // the PriorityEnum of the name at the same index
  koHash<int> _lookup;       // name -> priority, the same pairs as the arrays
  koString _unread;          // the file the last load found and could not read

  // Names the last load read, and names whose priority was set or removed
  // here since: what a save takes from the list over what the file holds.
  std::unordered_set<std::string> _read;
  std::unordered_set<std::string> _changed;

  enum class Saved { Yes, Unwritable, Left };
  // Writes `file`, starting from `base` as it stands (the file itself, or
  // the copy that is the latest). Left: `base` is no text the save may
  // rewrite, said in the log.
  Saved write(const std::string& file, const std::string& base) const;
  // `text` with this list's changes and additions merged in.
  std::string merged(std::string_view text) const;
};
