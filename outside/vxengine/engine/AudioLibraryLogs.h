#pragma once
// vxengine::AudioLibraryLogs: the messages of the sound libraries libmpv drives (the PipeWire client, ALSA)
// go to the engine's log instead of the process's standard error. libmpv tries one audio output after
// another at each open; the outputs it could not use print there as they fail, although sound then plays
// through the next one or the engine says that none could be opened.

namespace vxengine {

class AudioLibraryLogs {
 public:
  // Once per process, before the first player starts libmpv; later calls do nothing.
  static void install();
};

}  // namespace vxengine
