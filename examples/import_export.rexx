/* Import, process, export: any sound file (FLAC, MP3, Ogg, a 24-bit or
   48 kHz WAV, a file of more than two channels ...) is read into two
   tracs at 16 bits and 44100 Hz (a mono file fills both; of more channels
   the first two are taken), normalised to a peak of -1 dBFS, faded out
   over its last second and written under a new name, in the format that
   the output's extension names (default out.mp3).
   usage: regina import_export.rexx in [out] */
parse arg in out .
if in = '' then do
  say 'usage: regina import_export.rexx in [out]'
  exit 2
end
if out = '' then out = 'out.mp3'
loaded = RxFuncAdd('WavLoadFuncs', 'Ondul', 'WavLoadFuncs')
if loaded \= 0 & loaded \= 10 then do   /* 10: registered before */
  say 'cannot load Ondul (RxFuncAdd answered' loaded'): is libOndul.so',
      'on LD_LIBRARY_PATH?'
  exit 1
end
call WavLoadFuncs
signal on syntax
call newname out, in

/* channels rate bits frames frames44100 container encoding */
info = WavQueryAudio(in)
if words(info) \= 7 then call fail in': not a sound file that can be read'
parse var info channels rate . . n container encoding
say in':' channels 'channel(s),' rate 'Hz,' container encoding'; at 44100 Hz' n 'frames'
if n < 1 then call fail in': holds no samples'
options = ''
if channels > 2 then options = 'CHANNELS=1,2'   /* front left and right */

l = WavAllocTrac(n)
r = WavAllocTrac(n)
got = WavImport(in, l, r, options)
if got < 0 then call fail in': the import failed'
say in': imported' got 'frames'

/* -1 dBFS is 0.891 of full scale. WavCopyTrac over the same run scales it
   in place; a gain needs the LIN envelope (COST copies as it is). It takes
   gains up to 9, so a quiet file is raised in steps of at most 8. Dividing
   by the largest value WavPeak's six decimals may stand for keeps the
   peak at or below the target: above full scale it would wrap around. */
peak = max(WavPeak(l, n), WavPeak(r, n))
if peak = 0 then call fail in': is silent, there is no peak to scale'
gain = 0.891 / (peak + 0.0000005)
do while gain > 8
  call WavCopyTrac l, l, n, 8, 8, 'LIN'
  call WavCopyTrac r, r, n, 8, 8, 'LIN'
  gain = gain / 8
end
call WavCopyTrac l, l, n, gain, gain, 'LIN'
call WavCopyTrac r, r, n, gain, gain, 'LIN'
say in': peak before' format(peak, , 3)', after' format(max(WavPeak(l, n), WavPeak(r, n)), , 3)

fade = min(44100, n)
call WavCopyTrac l + n - fade, l + n - fade, fade, 1, 0, 'LIN'
call WavCopyTrac r + n - fade, r + n - fade, fade, 1, 0, 'LIN'

if WavExport(out, l, r, n) \= 0 then call fail out': cannot write it'
say 'wrote' out':' n 'frames'
call WavDropTrac l
call WavDropTrac r
call WavDropFuncs
exit 0

syntax:
  say 'error' rc 'in line' sigl':' strip(sourceline(sigl))
  exit 1

/* fail message: says it and ends the script. */
fail:
  say arg(1)
  exit 1

/* newname out, in ...: ends the script when the output names one of the
   input files (the paths resolved, links followed). */
newname: procedure
  parse arg out
  there = stream(out, 'c', 'query exists')
  do i = 2 to arg()
    if there \= '' & there = stream(arg(i), 'c', 'query exists') then
      call fail out': is the input file' arg(i)'; give the output a name of its own'
  end
  return
