/* The example that converts an 8-bit file into a 16-bit one, run as a
   script of its own; every 16-bit sample is its 8-bit byte times 128. */
parse source . . me
example = left(me, lastpos('/tests/e2e/', me))'examples/convert_8bit.rexx'
address system 'sox -D -V1 -r 22050 -n -c 2 -b 8 in8.wav synth 500s sine 300 sine 500'
address system 'regina' example 'in8.wav out16.wav'
say 'exit code' rc
bytes = charin('in8.wav', 45, 1000)
samples = charin('out16.wav', 45, 2000)
wrong = 0
do i = 1 to 1000
  if c2d(reverse(substr(samples, 2 * i - 1, 2)), 2) \= c2d(substr(bytes, i, 1)) * 128 then
    wrong = wrong + 1
end
say 'samples not byte times 128:' wrong
trace off  /* the refusal below ends the example with exit code 1 */
address system 'regina' example 'out16.wav again.wav'
say 'exit code' rc
