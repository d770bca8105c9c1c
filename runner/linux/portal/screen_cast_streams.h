#pragma once

#include <QImage>
#include <QList>
#include <QString>

#include <chrono>
#include <memory>
#include <vector>

struct pw_thread_loop;
struct pw_context;
struct pw_core;
struct spa_hook;

namespace vantrel {

// The video streams of a screen-cast session, read over its PipeWire remote on PipeWire's own thread. Frugal: a
// stream is active only while a grab waits for its frame, so between grabs nothing is captured or copied, as long as
// its producer sends a frame when a stream resumes. Producers that send frames only when the screen changes
// (xdg-desktop-portal-wlr) would show a still screen never: for them keepStreaming() keeps the streams running and
// holds each one's latest buffer, uncopied, for the next grab. Frames come as raw 4-byte RGB in memory we can read
// (no GPU buffers), each checked against what was negotiated.
class ScreenCastStreams {
 public:
  // Takes over `remote`, a connected socket, whatever happens. Null with a reason when PipeWire cannot use it.
  static std::unique_ptr<ScreenCastStreams> open(int remote, const QList<quint32>& nodes, QString* whyNot);
  ~ScreenCastStreams();
  ScreenCastStreams(const ScreenCastStreams&) = delete;
  ScreenCastStreams& operator=(const ScreenCastStreams&) = delete;

  // One frame of each node, in the nodes' order (cropped to what the producer marks as shown): one sent after this
  // call began, or once streams are kept, the latest sent; a null image for a node that sent none within `wait`. Use
  // from one thread at a time.
  QList<QImage> grab(std::chrono::milliseconds wait);
  // From now on the streams run between grabs.
  void keepStreaming();
  // True once the remote or one of the streams has gone: they do not come back.
  bool isLost() const;

  struct Stream;
  // PipeWire's callbacks, on its thread with the loop's lock held.
  struct Events;

 private:
  ScreenCastStreams();

  pw_thread_loop* m_loop = nullptr;
  pw_context* m_context = nullptr;
  pw_core* m_core = nullptr;
  std::unique_ptr<spa_hook> m_coreListener;
  std::vector<std::unique_ptr<Stream>> m_streams;
  // Under the loop's lock.
  bool m_lost = false;
  bool m_kept = false;
};

}  // namespace vantrel
