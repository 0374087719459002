#pragma once

// Starts a program from an argument vector, never through a shell: no text
// of an argument is split, expanded or interpreted. The child starts with
// every signal at its default and none blocked, whatever this process set up
// for itself; its standard input, output and error are this process's
// unless one of the settings below says otherwise.

#include "base/clsChildProcess.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace cronsage {

class clsProcessStarter {
public:
    // `program` is looked up on PATH unless it holds a "/"; it is also the
    // child's argv[0], followed by `arguments`.
    explicit clsProcessStarter(std::string program, std::vector<std::string> arguments = {});

    // Standard input reads /dev/null.
    clsProcessStarter& inputFromNull();
    // Standard output and standard error go into one pipe, whose read end
    // the started child's handle holds.
    clsProcessStarter& outputToPipe();
    // Standard output and standard error are appended to the file, which is
    // created readable by its owner alone.
    clsProcessStarter& outputToFile(std::string path);
    clsProcessStarter& workingFolder(std::string folder);
    // The child's whole environment ("NAME=value" each) instead of ours.
    clsProcessStarter& environment(std::vector<std::string> variables);
    // The child leads a session of its own, apart from our terminal and
    // process group, so it outlives us and our signals.
    clsProcessStarter& newSession();
    // The child gets our descriptor `fd` as its descriptor `as` (say, one end
    // of a socket pair on 3); `fd` itself may be close-on-exec.
    clsProcessStarter& passDescriptor(int fd, int as);

    // A handle whose started() is false, with the errno in startError(),
    // when the program cannot start.
    clsChildProcess start() const;

    // Whether `program` names something that could be started: an
    // executable file (with "/"), or an executable found on PATH.
    static bool ProgramExists(const std::string& program);

private:
    enum class Output { Inherit, Pipe, File };

    std::string program_;
    std::vector<std::string> arguments_;
    bool inputFromNull_ = false;
    Output output_ = Output::Inherit;
    std::string outputFile_;
    std::string folder_;
    std::optional<std::vector<std::string>> environment_;
    bool newSession_ = false;
    std::vector<std::pair<int, int>> passed_;
};

} // namespace cronsage
