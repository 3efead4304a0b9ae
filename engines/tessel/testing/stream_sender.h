// A scripted sender for the multi-stream receiver's tests and benchmark: one
// graph that sends a picture stream to a group on the media port every media
// receiver listens on, as a sender's main video does. The picture is the
// digital clock on a background of the sender's own colour, sent raw, through
// an encoder, or as a video type that no decoder takes.
//
// Threads: one thread drives a sender; its graph runs threads of its own.
#pragma once

#include <string>

#include "koObjectPtr.h"
#include "koString.h"

class vzFilter;
class vzGraphManager;
class vzOutfluxFilter;

namespace tesseltest {

class StreamSender {
 public:
  enum class Encoding { Raw, MotionJpeg, Dv, Undecodable };

  struct Options {
    koString group;
    Encoding encoding = Encoding::Raw;
    int resolution = 4;  // resolution code; 4: 320 x 240, 6: 640 x 480
    int frameRate = 25;  // a received type settles after six samples
    unsigned char background[3] = {0, 0, 0};
  };

  explicit StreamSender(const Options& options);
  ~StreamSender();
  StreamSender(const StreamSender&) = delete;
  StreamSender& operator=(const StreamSender&) = delete;

  // Builds and runs the graph; false (with the reason in error()) when a
  // filter is missing or the graph cannot be connected or run.
  bool start();
  void stop();
  // Sends at another size from now on: the receivers see a new media type.
  bool setResolution(int code);
  // The user data every sample carries from now on (at most 64 bytes).
  void setUserData(const std::string& bytes);
  unsigned sentFrames() const;
  const std::string& error() const { return _error; }

 private:
  bool build();

  Options _options;
  std::string _error;
  koObjectPtr<vzGraphManager> _graph;
  koObjectPtr<vzFilter> _source;
  koObjectPtr<vzFilter> _encoder;
  koObjectPtr<vzOutfluxFilter> _outflux;
};

}  // namespace tesseltest
