// How strongly each of a set of names (encoders' friendly names) is
// recommended, kept in a text file of "name,word" lines that users edit by
// hand. Asking for an unknown name adds it as General, so a saved file lists
// every name asked; a save keeps every line the load read.
//
// Threads: none of its own; the owner uses a list on one thread.
#pragma once

#include <string>
#include <vector>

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
  // are kept for the save: comments and blank lines, and the lines it
  // cannot read (no known word, a name read before, over 1023 characters,
  // past the 4096th name), whose count and first line the log says.
  bool load(const koString& path);
  // Replaces the file whole, under the file's lock, through a symbolic link
  // to the file it names: every line the last load read, where it stood and
  // with its own line end (an entry whose priority changed as "name,word",
  // one removed left out), then a "name,word" line per name added since,
  // ending as the file's first line did (CR LF when it had none). False
  // when it cannot be written (errno says why) or is the file the last
  // load could not read.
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
  // Empties the list; the lines read that gave no entry stay for the save.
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

  // Lines of the file the last load read, each with its line end: one
  // entry's line (its name, and the priority read there), or a run of
  // lines that gave no entry (no name), kept as they stand.
  struct FileLines {
    std::string text;
    koString name;
    int priority = GeneralPriority;
  };
  std::vector<FileLines> _lines;
  std::string _lineEnd = "\r\n";  // for the lines a save adds
};
