/* header(channels, rate, bits, size): the 44 bytes of a canonical PCM WAV
   header, for a data chunk of size bytes. */
numeric digits 10  /* sizes of ten digits, such as 2147483648 */
parse arg channels, rate, bits, size
align = channels * (bits % 8)
return 'RIFF' || le4(size + 36) || 'WAVE' || 'fmt ' || le4(16) || le2(1) ||,
       le2(channels) || le4(rate) || le4(rate * align) || le2(align) || le2(bits) ||,
       'data' || le4(size)
