// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The presenter's hidden player and recorder of clips. It holds at most one file at a time:
// the file name property says which (empty when none), Open opens it, and Close releases it
// so that the caller may delete it or store it as a clip. Playing and recording run in the
// background; the calls return at once.
// Every failure is raised as an Error carrying a readable message.
//
// Playing a clip: setFileName, Open, Play. Stopping it: Stop, Close, then delete the file.
// Recording: setFileName on a file that already holds a wave header (writeWaveHeader),
// Open, startRecording; the header's format is the recording's format. Finishing: Stop,
// Save, Close.
class SoundDevice
{
public:
    virtual ~SoundDevice() = default;

    virtual QString fileName() const = 0;
    virtual void setFileName(const QString& fileName) = 0;

    // Opens the file named by fileName, closing whatever was open before. Raises Error when
    // no name is set or the file is not a sound file this device can read.
    virtual void open() = 0;

    // Starts playing the open file from its beginning and returns at once; the sound plays
    // to its end unless stopped. Opening the sound output happens in the background too, so a
    // missing or failing output ends the clip without a word to the caller.
    virtual void play() = 0;

    // Starts recording from the default microphone into the open wave file, behind its
    // header, and returns at once.
    virtual void startRecording() = 0;

    // Stops playing or recording. Raises Error when no file is open.
    virtual void stop() = 0;

    // Writes what was recorded into fileName as a complete wave file (the open file itself
    // when fileName names it).
    virtual void save(const QString& fileName) = 0;

    // Stops everything and releases the open file. Does nothing when none is open.
    virtual void close() = 0;
};
