// The pointer capture plug-in (Cursorpin) as member functions of its
// control interface; without the plug-in getters answer 0 (screen size
// 1, 1) and setters do nothing. Colours are three bytes red, green, blue.
// The phrase texts are cached: the cache follows setNumPhrases.
#pragma once

#include "koArray.h"
#include "vzFilter.h"

class IvzCursorpin;

class GRAPHERY_API vzCursorpinFilter : public vzFilter {
  KO_CLASS_INFO(vzCursorpinFilter, vzFilter)

 public:
  explicit vzCursorpinFilter(const koString& name);

  void getScreenSize(unsigned short& width, unsigned short& height) const;
  void getCursorpin(unsigned short& x, unsigned short& y) const;
  unsigned short getButtonStatus() const;
  unsigned short getWheelStatus() const;
  void getNormalizedCursorpin(float& x, float& y) const;
  unsigned long getOutputMinimumPeriod() const;
  void setOutputMinimumPeriod(unsigned long ms);
  short getPointerShape() const;
  void setPointerShape(short shape);
  void getPointerColor(unsigned char* rgb) const;
  void setPointerColor(const unsigned char* rgb);
  void getNormalizedOrigin(float& x, float& y) const;
  void setNormalizedOrigin(float x, float y);
  void getNormalizedSize(float& width, float& height) const;
  void setNormalizedSize(float width, float height);
  bool getDrawLocusOn() const;
  void setDrawLocusOn(bool on);
  unsigned short getLocusDrawButton() const;
  void setLocusDrawButton(unsigned short buttons);
  unsigned short getLocusEraseButton() const;
  void setLocusEraseButton(unsigned short buttons);
  short getLocusDrawPointerShape() const;
  void setLocusDrawPointerShape(short shape);
  void getLocusDrawPointerColor(unsigned char* rgb) const;
  void setLocusDrawPointerColor(const unsigned char* rgb);
  bool getLocusEdgingOn() const;
  void setLocusEdgingOn(bool on);
  bool getLocusBrokenLineOn() const;
  void setLocusBrokenLineOn(bool on);
  unsigned short getLocusWidth() const;
  void setLocusWidth(unsigned short width);
  bool getShowPhraseOn() const;
  void setShowPhraseOn(bool on);
  unsigned getNumPhrases() const;
  // Sets the count, then reads the texts of phrases 0 .. n-1 again.
  void setNumPhrases(unsigned n);
  void addPhrase();
  void removePhrase(unsigned i);
  // "" at or beyond the cached count.
  const koString& getPhrase(unsigned i) const;
  // Nothing at or beyond the cached count.
  void setPhrase(unsigned i, const koString& text);
  unsigned short getPhraseShowButton(unsigned i) const;
  void setPhraseShowButton(unsigned i, unsigned short buttons);
  short getPhraseShowPointerShape(unsigned i) const;
  void setPhraseShowPointerShape(unsigned i, short shape);
  void getPhraseShowPointerColor(unsigned i, unsigned char* rgb) const;
  void setPhraseShowPointerColor(unsigned i, const unsigned char* rgb);

 protected:
  ~vzCursorpinFilter() override;

 private:
  void refillPhrases(unsigned count);

  IvzCursorpin* _cursorpin = nullptr;  // null when invalid
  koArray<koString> _phrases;          // the texts of phrases 0 .. count-1
};
