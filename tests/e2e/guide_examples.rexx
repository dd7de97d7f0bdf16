/* The examples of the user's guide run as it shows them, each in an
   interpreter of its own, on files SoX makes as other programs write them;
   the levels of what they write are measured here, window by window, and
   read back. (Its batch recipes run in doc_blocks.rexx.) */
call RxFuncAdd 'WavLoadFuncs', 'Ondul', 'WavLoadFuncs'
call WavLoadFuncs

call sox '-n -r 44100 -b 16 -c 2 tone.wav synth 1 sine 440 vol 0.25'
call sox '-n -r 44100 -b 16 -c 1 quiet.wav synth 1 sine 440 vol 0.001'
call testfiles

/* Normalising: to -1 dBFS by default, to a level given, from far below
   (a gain above WavCopyTrac's 9, applied in steps) up to 0 dBFS exactly;
   files of any kind as they come: a 48 kHz 24-bit WAV with a LIST chunk,
   an MP3, an 8-bit WAV, a float WAV of three channels. */
call example 'normalise tone.wav tone_1.wav'
call example 'normalise tone.wav tone_6.flac -6'
call example 'normalise quiet.wav quiet_0.wav 0'
call example 'normalise rec48.wav rec48_1.wav'
call example 'normalise voice.mp3 voice_1.mp3 -3'
call example 'normalise old8.wav old8_1.wav'
call example 'normalise multi.wav multi_1.ogg'
say 'tone_1.wav' peaks('tone_1.wav', 0 1)
say 'quiet_0.wav' peaks('quiet_0.wav', 0 1)
call readback 'tone_6.flac', 'rec48_1.wav', 'voice_1.mp3', 'old8_1.wav', 'multi_1.ogg'
/* Refused with the reason: arguments that are not what the usage says, an
   output that is the input (by another path, or through a link), and a
   file that is no sound file. */
call example 'normalise tone.wav x.wav 3'
call example 'normalise tone.wav'
call example 'normalise tone.wav ./tone.wav'
address system 'ln -s tone.wav link.wav'
call example 'normalise link.wav tone.wav'
call put 'notes.txt', 'not a sound'
call example 'normalise notes.txt x.wav'

/* The echo: a 50 ms burst, repeated every 250 ms at half the level each
   time, the file longer by the three repeats; the dry burst keeps its
   peak. Then the files of other programs. */
call sox '-n -r 44100 -b 16 -c 1 burst.wav synth 0.05 sine 1000 vol 0.8 pad 0 0.5'
call example 'mixing_echo burst.wav echo.wav'
say 'echo.wav' frames('echo.wav') 'frames, bursts' peaks('echo.wav', 0 0.05 0.25 0.05 0.5 0.05 0.75 0.05 0.9 0.05)
call example 'mixing_echo burst.wav echo.wav 100 1'
call example 'mixing_echo rec48.wav rec48_echo.flac'
call example 'mixing_echo voice.mp3 voice_echo.wav 120 0.4 5'
call example 'mixing_echo old8.wav old8_echo.wav 50 -0.6'
call readback 'rec48_echo.flac', 'voice_echo.wav', 'old8_echo.wav'

/* The cross-fade, measured against silence so that each curve shows on
   its own: the first file falls along the cosine (1, 0.924, 0.707, 0.383
   of its level at 0, 1/4, 1/2 and 3/4 of the overlap), the second rises
   along the sine. Two loud files are lowered first, just enough that the
   overlap cannot overload; a mono file joins a stereo one. */
call sox '-n -r 44100 -b 16 -c 2 tone2.wav synth 2 sine 440 vol 0.5'
call sox '-n -r 44100 -b 16 -c 2 silence.wav trim 0 2'
call sox '-n -r 44100 -b 16 -c 2 loud.wav synth 2 sine 440 vol 0.95'
call example 'crossfade_equal_power tone2.wav silence.wav out.wav 1'
say 'falling' peaks('out.wav', 0.99 0.01 1.245 0.01 1.495 0.01 1.745 0.01 2.01 0.01)
call example 'crossfade_equal_power silence.wav tone2.wav out.wav 1'
say 'rising ' peaks('out.wav', 0.99 0.01 1.245 0.01 1.495 0.01 1.745 0.01 2.01 0.01)
call example 'crossfade_equal_power loud.wav loud.wav loud2.wav'
call example 'crossfade_equal_power rec48.wav voice.mp3 joined.mp3 0.5'
call example 'crossfade_equal_power old8.wav multi.wav joined.wav 0.25'
call example 'crossfade_equal_power tone2.wav quiet.wav quiet.wav'
call example 'crossfade_equal_power tone2.wav quiet.wav x.wav 5'
call readback 'loud2.wav', 'joined.mp3', 'joined.wav'
call WavDropFuncs
exit 0

sox:
  address system 'sox -D -R' arg(1)
  return

frames:
  parse value WavQueryFile(arg(1)) with . . . n
  return n

/* peaks(file, start length ...): the largest magnitude over the channels
   in each window (its start and length in seconds), as a fraction of
   full scale. */
peaks: procedure
  parse arg file, windows
  parse value WavQueryFile(file) with channels . . n
  do c = 1 to 2
    t.c = WavAllocTrac(n)
  end
  if channels = 1 then call WavReadMono file, t.1
  else call WavReadStereo file, t.1, t.2
  answer = ''
  do w = 1 to words(windows) by 2
    from = format(word(windows, w) * 44100, , 0)
    length = min(n - from, format(word(windows, w + 1) * 44100, , 0))
    peak = 0
    do c = 1 to channels
      peak = max(peak, WavPeak(t.c + from, length))
    end
    answer = answer peak
  end
  do c = 1 to 2
    call WavDropTrac t.c
  end
  return strip(answer)
