/* WavOverflows: how many samples the last call that stored samples stored
   wrapped around or clipped. 0 after a clean call; the count after a mix,
   an equaliser, a WAV read with MIX, a vocoder and an import that clip; 0
   again after a call that stored without wrapping. Calls that store
   nothing, and refused calls, leave the count as it was. */
call RxFuncAdd 'WavLoadFuncs', 'Ondul', 'WavLoadFuncs'
call WavLoadFuncs
n = 44100
a = WavAllocTrac(n); b = WavAllocTrac(n); c = WavAllocTrac(n); d = WavAllocTrac(n)
say 'at load:' WavOverflows()
call WavSinOsc a, n, 100, 0.6
say 'a sine of 0.6:' WavOverflows()

say '-- a mix: two sines of 0.6 add up past full scale'
call WavCopyTrac a, b, n
call WavCopyTrac a, b, n, , , , 'MIX'
say 'WavCopyTrac MIX:' WavOverflows()
call WavWriteMono 'mix.wav', b, n
say 'WavPeak' WavPeak(b, n) 'WavPeek' WavPeek(b) 'WavAvg' WavAvg(b, n),
  'WavStats' WavStats(b, n, 'level.') 'WavWriteMono' WavWriteMono('one.wav', b, n),
  'WavQueryFile' WavQueryFile('one.wav')
say 'after calls that store nothing:' WavOverflows()
call try 'WavCopyTrac(a, 0, n, , , , "MIX")', 'a', a, 'n', n
say 'after a refused call:' WavOverflows()
call WavCopyTrac a, b, n
say 'a copy at gain 1:' WavOverflows()

say '-- the equaliser: +6 dB on every band of the sine of 0.6, then -6 dB'
do k = 1 to 11; gain.k = 2; end; gain.0 = 11
call WavGraphEQ b, n, 'gain.'
call WavStats b, n, 'level.'
say 'WavGraphEQ at +6 dB:' WavOverflows() 'wrapped; the levels do not show it: PEAK',
  level.PEAK', FULLSCALE' level.FULLSCALE
call WavCopyTrac a, b, n
do k = 1 to 11; gain.k = 0.5; end
call WavGraphEQ b, n, 'gain.'
say 'WavGraphEQ at -6 dB:' WavOverflows()

say '-- a WAV read with MIX, onto the sine: the sums past full scale'
call WavCopyTrac a, c, n
call WavReadMono 'mix.wav', c, 'MIX'
say 'WavReadMono MIX:' WavOverflows()
call WavReadMono 'mix.wav', c
say 'WavReadMono:' WavOverflows()

say '-- the vocoder adds about 3.94 times its source into the destination'
call WavMute c, n
call WavVocoder a, c, 20000, 0
say 'WavVocoder of the sine of 0.6:' WavOverflows()
call WavMute c, n
call WavVocoder a, c, 20000, 0
call WavCopyTrac a, d, n, 0.1, 0.1, 'LIN'
call WavMute c, n
call WavVocoder d, c, 20000, 0
say 'WavVocoder of a sine of 0.06:' WavOverflows()

say '-- a float WAV whose values 1.5 and -2 lie beyond full scale: clipped'
floats = '0000803E'x || '0000C03F'x || '000000C0'x || '0000003F'x  /* 0.25 1.5 -2 0.5 */
call put 'float.wav', 'RIFF' || le4(36 + 16) || 'WAVE' || 'fmt ' || le4(16) || le2(3) ||,
  le2(1) || le4(44100) || le4(4 * 44100) || le2(4) || le2(32) || 'data' || le4(16) || floats
say 'WavImport:' WavImport('float.wav', c, , 'NODITHER') 'frames,' WavOverflows() 'clipped:',
  show(c, 4)
call WavImport 'float.wav', c, d, 'NODITHER'
say 'WavImport into two tracs:' WavOverflows()
call try 'WavImport("float.wav", c, d, "LOUDER")', 'c', c, 'd', d
say 'after a refused import:' WavOverflows()
call WavImport 'mix.wav', c
say 'WavImport of a 16-bit WAV:' WavOverflows()

say '-- the others that count'
call WavAvg a, n, 0.9
say 'WavAvg to a mean of 0.9:' WavOverflows()
call WavAvg a, n
say 'WavAvg without a target:' WavOverflows()
call WavSinOsc a, n, 100, 1, 'D'
say 'WavSinOsc of 1 with its random term:' WavOverflows()
call fill b, 30000, 30000
call WavEco b, 2, 1, 1.5
say 'WavEco 1.5:' WavOverflows()
call WavMute b, n
say 'WavMute:' WavOverflows()
call try 'WavOverflows(1)'
