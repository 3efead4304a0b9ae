// The video renderer, drawing into its own window that an owner window
// adopts; its window accessors act on the renderer itself (the graph
// manager offers the same through the graph).
#pragma once

#include "types.h"
#include "vzFilter.h"

class IBasicVideo;
class IVideoWindow;

class GRAPHERY_API vzVideoRenderFilter : public vzFilter {
  KO_CLASS_INFO(vzVideoRenderFilter, vzFilter)

 public:
  // The default video renderer, else the plain one; invalid when neither
  // can be created or has a window.
  explicit vzVideoRenderFilter(const koString& name);

  void setVideoWindowPosition(int left, int top);
  void getVideoWindowPosition(int& left, int& top) const;  // 1, 1 when invalid
  void setVideoWindowSize(unsigned width, unsigned height);
  void getVideoWindowSize(unsigned& width, unsigned& height) const;  // 1, 1 when invalid
  void setVisible(bool visible);
  bool getVisible() const;
  void setWindowOwner(HWND owner);
  HWND getWindowOwner() const;
  void setWindowStyle(long style);
  long getWindowStyle() const;
  // The native size of the video it is connected to; 0, 0 while none.
  void getVideoResolution(unsigned& width, unsigned& height) const;

 protected:
  ~vzVideoRenderFilter() override;

 private:
  IVideoWindow* _videoWindow = nullptr;  // null when invalid
  IBasicVideo* _basicVideo = nullptr;    // null when the renderer has none
};
