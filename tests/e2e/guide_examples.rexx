/* The examples of the user's guide run as it shows them, each in an
   interpreter of its own, on files SoX makes; the levels of what they write
   are measured here, window by window. */
parse source . . me
dir = left(me, lastpos('/tests/e2e/', me))'examples/'
call RxFuncAdd 'WavLoadFuncs', 'Ondul', 'WavLoadFuncs'
call WavLoadFuncs

call sox '-n -r 44100 -b 16 -c 2 tone.wav synth 1 sine 440 vol 0.25'
call sox '-n -r 44100 -b 16 -c 1 quiet.wav synth 1 sine 440 vol 0.001'
call sox '-n -r 48000 -b 24 -c 2 hires.wav synth 1 sine 440 vol 0.25'

/* Normalising: to -1 dBFS by default, to a level given, from far below
   (a gain above WavCopyTrac's 9, applied in steps) up to 0 dBFS exactly. */
call example 'normalise tone.wav tone_1.wav'
call example 'normalise tone.wav tone_6.wav -6'
call example 'normalise quiet.wav quiet_0.wav 0'
say 'tone_1.wav' peaks('tone_1.wav', 0 1)
say 'tone_6.wav' peaks('tone_6.wav', 0 1)
say 'quiet_0.wav' peaks('quiet_0.wav', 0 1)
/* Refused with the reason and the way out: a 24-bit 48 kHz file, and
   arguments that are not what the usage says; the conversion the guide
   gives then makes the file readable. */
call example 'normalise hires.wav hires_1.wav'
call example 'normalise tone.wav x.wav 3'
call example 'normalise tone.wav'
address system 'sox hires.wav -t wavpcm -b 16 -r 44100 converted.wav'
call example 'normalise converted.wav hires_1.wav'
say 'hires_1.wav' peaks('hires_1.wav', 0 1)

/* What most editors write: a LIST chunk between the format and the data.
   The header's fixed places then tell nonsense; the guard sees it and the
   conversion mends it. */
samples = charin('quiet.wav', 45, 88200)
call stream 'quiet.wav', 'c', 'close'
list = 'INFOISFT' || le4(14) || 'SomeEditor 1' || '0000'x
fmt = le2(1) || le2(1) || le4(44100) || le4(88200) || le2(2) || le2(16)
call put 'edited.wav', 'RIFF' || le4(4 + 24 + 8 + length(list) + 8 + 88200) ||,
  'WAVE' || 'fmt ' || le4(16) || fmt || 'LIST' || le4(length(list)) || list ||,
  'data' || le4(88200) || samples
say 'edited.wav' WavQueryFile('edited.wav')
call example 'normalise edited.wav edited_1.wav'
address system 'sox edited.wav -t wavpcm -b 16 -r 44100 converted.wav'
call example 'normalise converted.wav edited_1.wav'

/* The echo: a 50 ms burst, repeated every 250 ms at half the level each
   time, the file longer by the three repeats; the dry burst keeps its
   peak. */
call sox '-n -r 44100 -b 16 -c 1 burst.wav synth 0.05 sine 1000 vol 0.8 pad 0 0.5'
call example 'mixing_echo burst.wav echo.wav'
say 'echo.wav' frames('echo.wav') 'frames, bursts' peaks('echo.wav', 0 0.05 0.25 0.05 0.5 0.05 0.75 0.05 0.9 0.05)
call example 'mixing_echo burst.wav echo.wav 100 1'

/* The cross-fade, measured against silence so that each curve shows on
   its own: the first file falls along the cosine (1, 0.924, 0.707, 0.383
   of its level at 0, 1/4, 1/2 and 3/4 of the overlap), the second rises
   along the sine. */
call sox '-n -r 44100 -b 16 -c 2 tone2.wav synth 2 sine 440 vol 0.5'
call sox '-n -r 44100 -b 16 -c 2 silence.wav trim 0 2'
call example 'crossfade_equal_power tone2.wav silence.wav out.wav 1'
say 'falling' peaks('out.wav', 0.99 0.01 1.245 0.01 1.495 0.01 1.745 0.01 2.01 0.01)
call example 'crossfade_equal_power silence.wav tone2.wav out.wav 1'
say 'rising ' peaks('out.wav', 0.99 0.01 1.245 0.01 1.495 0.01 1.745 0.01 2.01 0.01)
call example 'crossfade_equal_power tone2.wav quiet.wav out.wav'

/* Many files at once, with the xargs command of the guide. */
address system 'mkdir -p recordings normalised && cp tone.wav recordings/a.wav &&',
  'cp tone.wav recordings/b.wav && cp quiet.wav recordings/c.wav'
address system 'ls recordings/*.wav | xargs -P 4 -I{} sh -c',
  '''regina "'dir'normalise.rexx" {} normalised/$(basename {}) -3'' >/dev/null'
address system 'ls normalised' with output stem done.
do k = 1 to done.0
  say 'normalised/'done.k peaks('normalised/'done.k, 0 1)
end
call WavDropFuncs
exit 0

sox:
  address system 'sox -D' arg(1)
  return

/* example 'name arguments': runs examples/name.rexx in a new interpreter,
   and says its exit status. */
example:
  trace off                           /* an exit status is no failure here */
  parse arg name args
  say '==' name args
  address system 'regina "'dir || name'.rexx"' args
  say '-- exit' rc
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
