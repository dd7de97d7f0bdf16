/* Ondul demo: two seconds of stereo made, processed, exported to a WAV
   file, imported back and measured. Run it from a folder where it may
   write demo.wav.
   usage: regina demo.rexx */
loaded = RxFuncAdd('WavLoadFuncs', 'Ondul', 'WavLoadFuncs')
if loaded \= 0 & loaded \= 10 then do   /* 10: registered before */
  say 'cannot load Ondul (RxFuncAdd answered' loaded'): is libOndul.so',
      'on LD_LIBRARY_PATH?'
  exit 1
end
call WavLoadFuncs

n = 88200                                   /* two seconds at 44100 Hz */
l = WavAllocTrac(n)
r = WavAllocTrac(n)

/* Left: an A at 440 Hz. Right: a quiet pink noise, band-filtered around
   1 kHz, with the tone mixed in at a third of its level. */
call WavSinOsc l, n, 440, 0.5
call WavPinkNoiseOsc r, n, 0.02
call WavAvg r, n, 0                         /* remove the noise's DC offset */
call WavFilterBand r, n, 1000, 200, 1
call WavCopyTrac l, r, n, 0.33, 0.33, 'LIN', 'MIX'
/* A 10 ms fade-in, so that the file starts from silence without a click,
   and a one-second fade-out at the end of both channels. */
call WavCopyTrac l, l, 441, 0, 1, 'LIN'
call WavCopyTrac r, r, 441, 0, 1, 'LIN'
call WavCopyTrac l + 44100, l + 44100, 44100, 1, 0, 'LIN'
call WavCopyTrac r + 44100, r + 44100, 44100, 1, 0, 'LIN'
say 'peaks: left' WavPeak(l, n) 'right' WavPeak(r, n)

say 'export demo.wav:' WavExport('demo.wav', l, r, n)
parse value WavQueryAudio('demo.wav') with channels rate bits . frames container encoding
say 'demo.wav:' channels 'channels,' rate 'Hz,' bits 'bits,' frames 'frames,' container encoding

/* Import it back into two new tracs: the same samples come out. */
l2 = WavAllocTrac(frames)
r2 = WavAllocTrac(frames)
say 'import demo.wav:' WavImport('demo.wav', l2, r2) 'frames'
call WavCopyTrac l, l2, n, 1, 1, 'COST', 'INV_MIX'   /* l2 = l2 - l */
call WavCopyTrac r, r2, n, 1, 1, 'COST', 'INV_MIX'
say 'difference after the round trip:' WavPeak(l2, n) WavPeak(r2, n)

call WavDropTrac l
call WavDropTrac r
call WavDropTrac l2
call WavDropTrac r2
call WavDropFuncs
