/* One end-to-end job of the benchmark tables: read a 16-bit mono WAV into a
   trac, do one operation over the whole trac, write the trac as a WAV; the
   generators write without reading. The same job as one sox command.
   usage: regina job.rexx OPERATION IN.wav OUT.wav [IN2.wav] */
parse arg op in out in2
call RxFuncAdd 'WavLoadFuncs', 'Ondul', 'WavLoadFuncs'
call WavLoadFuncs
n = 26460000                                  /* 600 s at 44100 Hz */
p = WavAllocTrac(n)
generator = wordpos(op, 'sine sweep white pink') > 0
if \generator then call WavReadMono in, p
if in2 \= '' then do
  q = WavAllocTrac(n)
  call WavReadMono in2, q
end
select
  when op = 'copy' then do                    /* into a second trac, which is written */
    q = WavAllocTrac(n)
    call WavCopyTrac p, q, n
    p = q
  end
  when op = 'mix' then call WavCopyTrac q, p, n, 1, 1, 'COST', 'MIX'
  when op = 'mute' then call WavMute p, n
  when op = 'gain' then call WavCopyTrac p, p, n, 0.5, 0.5, 'LIN'
  when op = 'fade-lin' then call WavCopyTrac p, p, n, 1, 0, 'LIN'
  when op = 'fade-log' then call WavCopyTrac p, p, n, 1, 0, 'LOG'
  when op = 'revert' then call WavRevert p, n
  when op = 'sine' then call WavSinOsc p, n, 1000, 0.5
  when op = 'sweep' then call WavTestOsc p, n, 0.5
  when op = 'white' then call WavWhiteNoiseOsc p, n, 0.5
  when op = 'pink' then call WavPinkNoiseOsc p, n, 0.1
  when op = 'peak' then call WavPeak p, n
  when op = 'seek' then call WavSeek p, n, 1            /* nothing above: the whole run */
  when op = 'stats' then call WavStats p, n, 'levels.'
  when op = 'band' then call WavFilterBand p, n, 1000, 100, 1
  when op = 'high' then call WavFilterHigh p, n, 1000, 1
  when op = 'low' then call WavFilterLow p, n, 1000, 1
  when op = 'echo' then call WavEco p, n, 44100, 0.3
  when op = 'reverb' then do                  /* the taps of the in-memory benchmark */
    delays.0 = 256
    amplitudes.0 = 256
    do i = 1 to 256
      delays.i = 37 * i + 11 * (i // 7)
      amplitudes.i = 0.05 * (1 - 2 * (i // 2 = 0)) * 0.985 ** i
    end
    call WavReverb p, n, 'delays.', 'amplitudes.'
  end
  when op = 'dyn' then call WavDyn p, n, 0.5
  when op = 'avg' then call WavAvg p, n
  when op = 'avg-shift' then call WavAvg p, n, 0
  when op = 'product' then call WavConv p, q, n
end
call WavWriteMono out, p, n
call WavDropFuncs
