/* The example that converts a WAV file of any kind into a plain 16-bit
   44100 Hz one, run as a script of its own: an 8-bit file at 44100 Hz
   comes out centred, every sample (byte - 128) * 256, behind a plain
   44-byte header; one at 22050 Hz comes out twice as long; a 16-bit file
   comes back as it was. */
parse source . . me
example = left(me, lastpos('/tests/e2e/', me))'examples/convert_8bit.rexx'
address system 'sox -D -V1 -R -r 44100 -n -c 2 -b 8 in8.wav synth 500s sine 300 sine 500'
address system 'regina' example 'in8.wav out16.wav'
say 'exit code' rc
bytes = charin('in8.wav', 45, 1000)
samples = charin('out16.wav', 45, 2000)
wrong = 0
do i = 1 to 1000
  if c2d(reverse(substr(samples, 2 * i - 1, 2)), 2) \= (c2d(substr(bytes, i, 1)) - 128) * 256 then
    wrong = wrong + 1
end
say 'samples not (byte - 128) times 256:' wrong
call RxFuncAdd 'WavLoadFuncs', 'Ondul', 'WavLoadFuncs'
call WavLoadFuncs
say 'out16.wav:' WavQueryFile('out16.wav') 'after a header of' charin('out16.wav', 37, 4)
address system 'sox -D -V1 -R -r 22050 -n -c 1 -b 8 in22.wav synth 500s sine 300'
address system 'regina' example 'in22.wav out22.wav'
say 'out22.wav:' WavQueryFile('out22.wav')
address system 'regina' example 'out16.wav again.wav'
address system 'cmp out16.wav again.wav && echo again.wav is out16.wav'
call WavDropFuncs
